// Level 7.3 MAT-files written by libmatio, for the tests and benchmarks of the reader.
#pragma once

#include <matio.h>

#include <string>
#include <utility>
#include <vector>

namespace mat73 {

// Every variable made here is owned by the caller until Write takes it.
template <typename T>
matvar_t* Numeric(const char* name, matio_classes classId, matio_types type, std::vector<size_t> dims,
                  std::vector<T> values, int flags = 0) {
    return Mat_VarCreate(name, classId, type, int(dims.size()), dims.data(), values.data(), flags);
}

inline matvar_t* Doubles(const char* name, std::vector<size_t> dims, std::vector<double> values) {
    return Numeric(name, MAT_C_DOUBLE, MAT_T_DOUBLE, std::move(dims), std::move(values));
}

inline matvar_t* Complex(const char* name, std::vector<double> re, std::vector<double> im) {
    size_t dims[2] = {1, re.size()};
    mat_complex_split_t parts{re.data(), im.data()};
    return Mat_VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, &parts, MAT_F_COMPLEX);
}

inline matvar_t* Text(const char* name, const std::string& text) {
    size_t dims[2] = {1, text.size()};
    return Mat_VarCreate(name, MAT_C_CHAR, MAT_T_UTF8, 2, dims, const_cast<char*>(text.data()), 0);
}

// A 1 x n cell of the given elements.
inline matvar_t* Cell(const char* name, std::vector<matvar_t*> elements) {
    size_t dims[2] = {1, elements.size()};
    return Mat_VarCreate(name, MAT_C_CELL, MAT_T_CELL, 2, dims, elements.data(), 0);
}

// A 1 x n structure array: fields[f].second[k] is field f of element k.
inline matvar_t* Struct(const char* name,
                        std::vector<std::pair<const char*, std::vector<matvar_t*>>> fields) {
    std::vector<const char*> names;
    for (const auto& field : fields)
        names.push_back(field.first);
    names.push_back(nullptr);
    size_t dims[2] = {1, fields.empty() ? 1 : fields[0].second.size()};
    matvar_t* s = Mat_VarCreateStruct2(name, 2, dims, names.data());
    for (size_t f = 0; f < fields.size(); ++f)
        for (size_t k = 0; k < fields[f].second.size(); ++k)
            Mat_VarSetStructFieldByIndex(s, f, k, fields[f].second[k]);
    return s;
}

// Writes the variables (and frees them); false when libmatio fails.
inline bool Write(const std::string& path, const std::vector<matvar_t*>& vars,
                  matio_compression compression = MAT_COMPRESSION_NONE) {
    mat_t* mat = Mat_CreateVer(path.c_str(), nullptr, MAT_FT_MAT73);
    bool ok = mat != nullptr;
    for (matvar_t* var : vars) {
        if (ok) ok = Mat_VarWrite(mat, var, compression) == 0;
        Mat_VarFree(var);
    }
    if (mat) Mat_Close(mat);
    return ok;
}

} // namespace mat73
