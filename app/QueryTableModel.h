// The result grid's model: a read-only copy of the rows the catalogue query holds.
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "sql/DbQuery.h"

namespace sorvane {

class TQueryTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Copies the query's columns and rows; a closed query leaves the grid empty.
  void Load(const TDbQuery& query);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace sorvane
