#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace virav::bench {

// The file a cell is written to: a workbook may store a value (a serial date) otherwise than the
// CSV text types it.
enum class MasterlistFormat { xlsx, csv };

// One cell of a generated list: its text, and how the workbook stores it.
struct MasterlistCell {
    QByteArray text;
    bool number = false;  // a plain <v> number rather than a shared string
    int poolIndex = -1;   // >= 0: the entry of MasterlistContent::sharedPool that holds the text
};

// What a generated masterlist holds, and the shape of its sheet XML.
struct MasterlistContent {
    QList<QByteArray> headers;
    // A data cell: row counts from 1 (the header row is 0), column below headers.size().
    std::function<MasterlistCell(int row, int column, MasterlistFormat format)> cell;
    // Shared strings listed ahead of all others, for cells that name one by its poolIndex.
    QList<QByteArray> sharedPool;
    // spans="1:<columns>" on every row, as spreadsheet programs write it.
    bool rowSpans = false;
    // The style index of shared-string cells; -1: none. Number cells always have style 2.
    int textStyle = -1;
};

// Where a masterlist benchmark works, from its [rows] [work directory] arguments (after the
// program's name): 100,000 rows and a temporary directory, removed at the end, by default.
class MasterlistWorkspace {
public:
    explicit MasterlistWorkspace(const QStringList& arguments);

    int rows() const { return rows_; }
    const QString& dir() const { return dir_; }

private:
    QTemporaryDir temporary_;
    int rows_;
    QString dir_;
};

struct MasterlistFiles {
    QString xlsx;
    QString csv;
};

// Writes dir/masterlist.xlsx and dir/masterlist.csv: the header row, then rows rows. The parts are
// streamed to disk, so that generating a large list needs little memory. Prints the sizes.
// Throws std::runtime_error when a file cannot be written.
MasterlistFiles generateMasterlist(const QString& dir, int rows, const MasterlistContent& content);

// The masterlist files of dir: those already there, else generated ones. Prints the size of the
// list and whether the files were reused.
MasterlistFiles openMasterlist(const QString& dir, int rows, const MasterlistContent& content);

// Writes a workbook of one sheet whose parts repeat one piece of XML: rowXml `rows` times in the
// sheet, siXml `strings` times in the shared strings. Such a file is a few kilobytes however much it
// asks a reader to hold. Throws std::runtime_error when it cannot be written.
void generateRepetitiveWorkbook(const QString& path, const QByteArray& rowXml, int rows, const QByteArray& siXml,
                                int strings);

}  // namespace virav::bench
