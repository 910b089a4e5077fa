#pragma once

#include <QAbstractTableModel>

#include <vector>

namespace virav {

// A table model over one page of rows that a state object delivers: the rows are replaced whole
// when a new page arrives, never edited in place. A subclass names its columns in an enum Column
// and answers data() and headerData() for them.
template <class Row>
class RowTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    const std::vector<Row>& rows() const { return rows_; }
    const Row& rowAt(int row) const { return rows_.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }

private:
    std::vector<Row> rows_;
};

}  // namespace virav
