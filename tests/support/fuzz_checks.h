#pragma once

#include <QByteArrayView>

#include <stdexcept>

namespace virav::test {

// What the fuzz targets under fuzz/ run on each input, and what tst_fuzz_regressions runs on the
// inputs kept from them. Each reads the input as an outside file would reach the code and checks
// what must hold whatever the input: no crash, no error other than the reader's own, and two ways
// to the same result agreeing. A disagreement throws FuzzCheckFailure.
class FuzzCheckFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class FuzzChecks {
public:
    FuzzChecks() = delete;

    // The input as a workbook file: the full read and the header read agree on the first row.
    static void workbook(QByteArrayView data);
    // The input as a worksheet part, then as a shared-strings part, read whole and in pieces whose
    // size the first byte chooses: the same rows, or the same error.
    static void workbookParts(QByteArrayView data);
    // The part read with the plain-markup scanner first, whole and in pieces of the given size,
    // and read by expat alone: the same elements, attributes and text, and the same error.
    static void xmlReadingsAgree(QByteArrayView xml, qsizetype pieceSize);
    // The input as CSV text, parsed whole and in pieces whose size the first byte chooses: the same
    // rows, or the same error.
    static void csv(QByteArrayView data);
    // The input as typed text for the number, amount, date and column readers; the UTF-8 and UTF-16
    // forms of a reader agree, and an amount read back from its own text is the same amount.
    static void textParsers(QByteArrayView data);
};

}  // namespace virav::test
