// The rule for the system names of a design sheet, which become the base
// names of sheetgen's output files.
#ifndef SHEETS_SYSTEM_NAME_H_
#define SHEETS_SYSTEM_NAME_H_

namespace sheets {

// The longest system name: "_center" must still fit a 1024-byte name.
const int kMaxSystemName = 1016;

// Why `name` may not be the base of an output path, or null when it may.
// The design sheet decides the paths, so a system name must not reach
// outside the output folder or into a device or stream.
const char* unsafe_system_name_reason(const char* name);

}  // namespace sheets

#endif  // SHEETS_SYSTEM_NAME_H_
