// Level 7.3 MAT-files, HDF5 containers: their arrays as the variables of TMatlabFile, named by the
// same paths as in level 5. Used by TMatlabFile only.
#pragma once

#include "files/MatlabFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TJobProgress;

namespace matfile {

// Whether the 128-byte header of a MAT-file announces level 7.3 (version 0x0200).
bool IsLevel73Header(const QByteArray& header);

struct TLevel73Reading {
    QList<TMatVar> Vars;  // the top-level variables (structures and cells as heads without data)
    QList<TMatVar> Inner; // the arrays inside structures and cells, by their paths
    QStringList Notes;    // "path: reason" for each inner array passed over
    bool Invalid = false; // the file is no MAT-file of this level, or it is damaged
    QString OutOfMemory;  // the message when memory ran out
    bool Cancelled = false;
};

// Reads every variable of the file; a cancel of `job` stops between variables.
TLevel73Reading ReadLevel73(const QString& path, TJobProgress* job);

// Whether `bytes` more can be allocated: within the address-space limit and the memory the system
// has available (swap included).
bool Affordable(uint64_t bytes);
// Asks for huge pages behind a large buffer, as numpy does: far fewer page faults while it is filled.
void PreferHugePages(void* data, uint64_t bytes);
// "Недостаточно памяти." with what the variable would need.
QString OutOfMemoryFor(const QString& name, uint64_t bytes);
// A note on an inner array that is not offered.
QString PassedOver(const QString& path, const QString& why);

} // namespace matfile
