/*
 * Turns an error number into its fixed message by searching a constant table from the top. Numbers
 * have gaps, so each row carries its own number and the order of the rows does not matter.
 */
#include "common/error_number.h"

namespace {

struct MessageRow {
    ErrorNumber number;
    std::string_view message;
};

constexpr MessageRow message_table[] = {
    {ErrorNumber::illegal_function_call, "Illegal function call"},
    {ErrorNumber::overflow, "Overflow"},
    {ErrorNumber::division_by_zero, "Division by zero"},
    {ErrorNumber::type_mismatch, "Type mismatch"},
    {ErrorNumber::device_timeout, "Device timeout"},
    {ErrorNumber::device_fault, "Device fault"},
    {ErrorNumber::out_of_paper, "Out of paper"},
    {ErrorNumber::bad_file_name_or_number, "Bad file name or number"},
    {ErrorNumber::file_not_found, "File not found"},
    {ErrorNumber::bad_file_mode, "Bad file mode"},
    {ErrorNumber::file_already_open, "File already open"},
    {ErrorNumber::device_io_error, "Device I/O error"},
    {ErrorNumber::disk_full, "Disk full"},
    {ErrorNumber::input_past_end_of_file, "Input past end of file"},
    {ErrorNumber::bad_record_number, "Bad record number"},
    {ErrorNumber::bad_file_name, "Bad file name"},
    {ErrorNumber::too_many_files, "Too many files"},
    {ErrorNumber::device_unavailable, "Device unavailable"},
    {ErrorNumber::permission_denied, "Permission denied"},
    {ErrorNumber::disk_not_ready, "Disk not ready"},
    {ErrorNumber::disk_media_error, "Disk-media error"},
    {ErrorNumber::path_file_access_error, "Path/File access error"},
    {ErrorNumber::path_not_found, "Path not found"},
};

}  // namespace

// Takes a plain int, so a number outside ErrorNumber is allowed: 53 gives "File not found", while
// 56 matches no row and gives the fallback. The views refer to string literals and never expire.
std::string_view error_message(int number) {
    for (const MessageRow& row : message_table) {
        if (static_cast<int>(row.number) == number) return row.message;
    }
    // An enumerator added without a row in the table also ends here.
    return "Unprintable error";
}
