#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace virav {

// Worksheet rows as their XML gives them, kept compact: the UTF-8 text of every cell in one buffer,
// and for a shared-string cell its index, still to be looked up. The parsing thread reads rows into
// this and the thread that keeps them makes the cell texts (SheetRowBuilder), so that the texts are
// allocated where they are freed.
class SheetRows {
public:
    // sharedIndex of a cell whose text is its own, and of a shared-string cell whose index is no
    // whole number.
    static constexpr qint64 kOwnText = -1;
    static constexpr qint64 kUnreadableIndex = -2;

    struct Cell {
        int column;
        qint64 sharedIndex;  // an index, kOwnText or kUnreadableIndex
        qsizetype begin;
        qsizetype size;
    };

    void beginRow();
    void addCell(int column, QByteArrayView utf8);
    void addSharedCell(int column, qint64 index);
    void addUnreadableSharedCell(int column);
    // width: one past the last column of the row's cells.
    void endRow(int width);

    qsizetype size() const { return qsizetype(rows_.size()); }
    qsizetype textBytes() const { return text_.size(); }
    qsizetype cellCount() const { return qsizetype(cells_.size()); }
    // About what the rows take in memory.
    qint64 bytes() const
    {
        return qint64(text_.size()) + qint64(cells_.size() * sizeof(Cell)) + qint64(rows_.size() * sizeof(Row));
    }
    int width(qsizetype row) const { return rows_[size_t(row)].width; }
    // The row's cells in document order (of two in one column, the later wins).
    const Cell* cellsBegin(qsizetype row) const { return cells_.data() + rows_[size_t(row)].firstCell; }
    const Cell* cellsEnd(qsizetype row) const { return cells_.data() + rows_[size_t(row)].endCell; }
    QByteArrayView text(const Cell& cell) const { return QByteArrayView(text_).sliced(cell.begin, cell.size); }

private:
    struct Row {
        qsizetype firstCell;
        qsizetype endCell;
        int width;
    };

    QByteArray text_;
    std::vector<Cell> cells_;
    std::vector<Row> rows_;
    qsizetype rowStart_ = 0;
};

}  // namespace virav
