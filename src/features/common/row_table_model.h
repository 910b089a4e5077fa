#pragma once

#include "features/common/pill.h"
#include "features/common/styled_label.h"
#include "features/common/table_columns.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>

#include <concepts>
#include <memory>
#include <vector>

namespace virav {

// A table model over one page of rows that a state object delivers: the rows are replaced whole
// when a new page arrives, never edited in place. With declared columns (setColumns) the model
// renders every cell and heading from them; a model without them answers data() itself.
//
// A new page that brings back rows of the same key keeps them: the model tells the view what was
// removed, inserted, moved or changed instead of resetting, so the selection and the scroll
// position survive a refresh.
template <class Row>
class RowTableModel : public QAbstractTableModel {
public:
    static constexpr int PillColorRole = PillDelegate::PillColorRole;

    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(TableColumns<Row> columns)
    {
        beginResetModel();
        columns_ = std::move(columns);
        endResetModel();
    }
    const std::vector<TableColumn<Row>>& columns() const { return columns_.columns; }

    void setRows(std::vector<Row> rows)
    {
        if (!columns_.key || !replaceKeepingRows(rows)) {
            beginResetModel();
            shared_.reset();
            rows_ = std::move(rows);
            endResetModel();
        }
    }

    // The rows of a state object, kept without a copy when they replace the rows shown whole (the
    // first page, or one that keeps none of the rows before); only a page that keeps rows is
    // edited in, so the selection and scroll position stay.
    void shareRows(std::shared_ptr<const std::vector<Row>> rows)
    {
        if (!rows)
            rows = std::make_shared<const std::vector<Row>>();
        if (columns_.key && !this->rows().empty()) {
            std::vector<Row> next = *rows;
            if (replaceKeepingRows(next)) {
                shared_ = std::move(rows);
                rows_.clear();
                return;
            }
        }
        beginResetModel();
        shared_ = std::move(rows);
        rows_.clear();
        endResetModel();
    }

    const std::vector<Row>& rows() const { return shared_ ? *shared_ : rows_; }
    const Row& rowAt(int row) const { return rows().at(size_t(row)); }

    // The declared column's cells changed for a reason outside the rows (the day they compare with).
    void refreshColumn(int column)
    {
        if (!rows().empty())
            emit dataChanged(index(0, column), index(rowCount() - 1, column));
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows().size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(columns_.columns.size());
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
            return {};
        const TableColumn<Row>& column = columns_.columns[size_t(index.column())];
        const Row& row = rowAt(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return column.text(row);
        case Qt::AccessibleTextRole:
            return column.accessibleText ? column.accessibleText(row) : column.text(row);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column.alignment());
        case Qt::DecorationRole:
            if (column.icon)
                return column.icon(row);
            return {};
        case Qt::ToolTipRole:
            if (column.toolTip)
                return plainToolTip(column.toolTip(row));
            return {};
        case Qt::ForegroundRole:
            if (const auto color = column.color ? column.color(row) : std::nullopt)
                return QColor::fromRgba(*color);
            return {};
        case Qt::BackgroundRole:
            if (const auto background = column.background ? column.background(row) : std::nullopt)
                return QColor::fromRgba(*background);
            return {};
        case Qt::FontRole:
            if (const auto weight = column.weight ? column.weight(row) : std::nullopt) {
                QFont font;
                font.setWeight(*weight);
                return font;
            }
            return {};
        case kTextLengthRole:
            if (column.textLength)
                return QVariant::fromValue(qlonglong(column.textLength(row)));
            return {};
        case PillColorRole:
            if (column.pill && column.color)
                if (const auto color = column.color(row))
                    return *color;
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.columns.size()))
            return {};
        const TableColumn<Row>& column = columns_.columns[size_t(section)];
        if (role == Qt::AccessibleTextRole)
            return column.heading;
        if (role == Qt::DisplayRole)
            return column.headingAsToolTip ? QString() : column.heading;
        if (role == Qt::ToolTipRole && column.headingAsToolTip)
            return plainToolTip(column.heading);
        if (role == Qt::TextAlignmentRole && column.width.wrapsHeading)
            return QVariant(int(column.alignment()) | int(Qt::TextWordWrap));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.alignment());
        return {};
    }

private:
    // Removes the rows that went, puts the survivors in their new order, inserts the new ones and
    // tells which survivors changed. False when the keys do not allow it (a repeated key, or no row
    // survives: then a reset says the same at less cost).
    bool replaceKeepingRows(std::vector<Row>& next)
    {
        // Rows on one side only keep nothing: a first load of thousands resets without hashing
        // every key.
        if (rows().empty() != next.empty())
            return false;
        // Shared rows are never edited: the edits below work on a copy of their own.
        if (shared_) {
            rows_ = *shared_;
            shared_.reset();
        }
        QHash<QString, qsizetype> nextAt;
        nextAt.reserve(qsizetype(next.size()));
        for (size_t i = 0; i < next.size(); ++i) {
            if (nextAt.contains(columns_.key(next[i])))
                return false;
            nextAt.insert(columns_.key(next[i]), qsizetype(i));
        }
        std::vector<QString> keys;
        keys.reserve(rows_.size());
        QHash<QString, qsizetype> seen;
        qsizetype survivors = 0;
        for (const Row& row : rows_) {
            keys.push_back(columns_.key(row));
            if (seen.contains(keys.back()))
                return false;
            seen.insert(keys.back(), 0);
            survivors += nextAt.contains(keys.back()) ? 1 : 0;
        }
        if (survivors == 0 && !(rows_.empty() && next.empty()))
            return false;

        removeGone(keys, nextAt);
        reorderSurvivors(keys, nextAt);
        insertNew(next, keys);
        announceChanged(next);
        return true;
    }

    void removeGone(std::vector<QString>& keys, const QHash<QString, qsizetype>& nextAt)
    {
        for (int last = int(keys.size()) - 1; last >= 0; --last) {
            if (nextAt.contains(keys[size_t(last)]))
                continue;
            int first = last;
            while (first > 0 && !nextAt.contains(keys[size_t(first - 1)]))
                --first;
            beginRemoveRows({}, first, last);
            rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
            keys.erase(keys.begin() + first, keys.begin() + last + 1);
            endRemoveRows();
            last = first;
        }
    }

    void reorderSurvivors(std::vector<QString>& keys, const QHash<QString, qsizetype>& nextAt)
    {
        std::vector<size_t> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return nextAt.value(keys[a]) < nextAt.value(keys[b]); });
        if (std::is_sorted(order.begin(), order.end()))
            return;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newRowOf(order.size());
        for (size_t now = 0; now < order.size(); ++now)
            newRowOf[order[now]] = int(now);
        const QModelIndexList persistent = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& old : persistent)
            moved.push_back(index(newRowOf[size_t(old.row())], old.column()));
        std::vector<Row> rows;
        std::vector<QString> orderedKeys;
        rows.reserve(order.size());
        orderedKeys.reserve(order.size());
        for (const size_t from : order) {
            rows.push_back(std::move(rows_[from]));
            orderedKeys.push_back(std::move(keys[from]));
        }
        rows_ = std::move(rows);
        keys = std::move(orderedKeys);
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // The survivors stand in their new order, so each run of new rows goes in at its final place.
    void insertNew(const std::vector<Row>& next, std::vector<QString>& keys)
    {
        QHash<QString, qsizetype> present;
        for (const QString& key : keys)
            present.insert(key, 0);
        for (int first = 0; first < int(next.size()); ++first) {
            if (present.contains(columns_.key(next[size_t(first)])))
                continue;
            int last = first;
            while (last + 1 < int(next.size()) && !present.contains(columns_.key(next[size_t(last + 1)])))
                ++last;
            beginInsertRows({}, first, last);
            rows_.insert(rows_.begin() + first, next.begin() + first, next.begin() + last + 1);
            endInsertRows();
            first = last;
        }
    }

    void announceChanged(std::vector<Row>& next)
    {
        const int columns = columnCount();
        int changedFrom = -1;
        const auto flush = [&](int end) {
            if (changedFrom >= 0 && columns > 0)
                emit dataChanged(index(changedFrom, 0), index(end - 1, columns - 1));
            changedFrom = -1;
        };
        for (int i = 0; i < int(next.size()); ++i) {
            bool same = false;
            if constexpr (std::equality_comparable<Row>)
                same = rows_[size_t(i)] == next[size_t(i)];
            if (!same) {
                rows_[size_t(i)] = std::move(next[size_t(i)]);
                if (changedFrom < 0)
                    changedFrom = i;
            } else {
                flush(i);
            }
        }
        flush(int(next.size()));
    }

    TableColumns<Row> columns_;
    // The rows shown: shared_ when a state object's rows were taken whole, otherwise rows_.
    std::shared_ptr<const std::vector<Row>> shared_;
    std::vector<Row> rows_;
};

}  // namespace virav
