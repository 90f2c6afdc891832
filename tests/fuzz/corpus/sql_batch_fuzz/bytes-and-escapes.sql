SELECT 'a\\';x', "it's;"	FROM		t ; -- note
éÿ;