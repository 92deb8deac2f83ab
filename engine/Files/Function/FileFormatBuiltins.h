// The INI, JSON, zip and CSV built-ins of the file family. The file family's registrar calls
// the two registrars at their places in its order.
#pragma once

// ini_open_from_string ... ini_section_delete (IniBuiltins.def).
void IniBuiltins_Register();
// json_encode, json_decode, zip_unzip, load_csv (FileFormatBuiltins.def).
void FileFormatBuiltins_Register();

// Direct entries for compiled code: ini_read_real and ini_write_real on converted arguments.
double F_IniReadReal_Direct(const char* section, const char* key, double defaultValue);
void F_IniWriteReal_Direct(const char* section, const char* key, double value);
