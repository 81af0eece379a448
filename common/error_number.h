#pragma once

#include <string_view>

// Every failure of the suite is one of these numbered errors. The number is
// never shown; it selects the message and, at the end, the exit status.
enum class ErrorNumber : int {
    illegal_function_call = 5,
    overflow = 6,
    division_by_zero = 11,
    type_mismatch = 13,
    device_timeout = 24,
    device_fault = 25,
    out_of_paper = 27,
    bad_file_name_or_number = 52,
    file_not_found = 53,
    bad_file_mode = 54,
    file_already_open = 55,
    device_io_error = 57,
    disk_full = 61,
    input_past_end_of_file = 62,
    bad_record_number = 63,
    bad_file_name = 64,
    too_many_files = 67,
    device_unavailable = 68,
    permission_denied = 70,
    disk_not_ready = 71,
    disk_media_error = 72,
    path_file_access_error = 75,
    path_not_found = 76,
};

// The fixed message of an error number; "Unprintable error" for a number
// that has none.
std::string_view error_message(int number);
