// The result grid's model.
#include "app/QueryTableModel.h"

#include "app/QtText.h"

namespace sorvane {

// Both vectors are cleared between beginResetModel and endResetModel, so attached views drop every
// index they held. An inactive query therefore leaves zero columns and zero rows rather than the
// previous result.
void TQueryTableModel::Load(const TDbQuery& query) {
  beginResetModel();
  columns_.clear();
  rows_.clear();
  if (query.Active()) {
    for (std::size_t c = 0; c < query.FieldCount(); ++c) columns_.push_back(query.Field(c).Name());
    rows_ = query.Rows();
  }
  endResetModel();
}

// The table is flat: a valid parent would mean a child level, which this model never has, so it
// answers 0.
int TQueryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TQueryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TQueryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  // The view's index is trusted to lie inside the loaded ranges. Cells are looked up by row, then
  // by column position, in the same order Load copied them.
  return ToQt(rows_[index.row()][index.column()]);
}

QVariant TQueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Horizontal sections are range-checked, while vertical ones just number the rows from 1, so
  // section 0 shows 1.
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < columnCount() ? QVariant(ToQt(columns_[section])) : QVariant();
  return section + 1;
}

Qt::ItemFlags TQueryTableModel::flags(const QModelIndex& index) const {
  // ItemIsEditable is never set, which keeps the grid read-only.
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace sorvane
