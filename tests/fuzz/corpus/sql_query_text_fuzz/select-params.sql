SELECT o.id, i.name
FROM orders o LEFT JOIN items i ON i.order_id = o.id
WHERE o.placed > :since AND i.name LIKE '%%x:y'
ORDER BY %order_macro;
