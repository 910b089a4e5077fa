/*
 * Hands each fuzzer input, as a byte view, to the workbook checks.
 */
#include "support/fuzz_checks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    virav::test::FuzzChecks::workbook(QByteArrayView(data, qsizetype(size)));
    return 0;
}
