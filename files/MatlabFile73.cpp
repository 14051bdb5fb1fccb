#include "files/MatlabFile73.h"

#include "model/BackgroundJob.h"
#include "model/JobProgress.h"

#include <hdf5.h>
#include <matio.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace matfile {

namespace {

struct InvalidFile {};
struct OutOfMemory {
    QString name;
    uint64_t bytes;
};

// Neither library is known to be safe on several threads at once, and both print their failures
// to stderr unless told not to.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

void QuietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { Mat_LogInitFunc("tarvelo", [](int, char*) {}); });
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); // per thread in a thread-safe build
}

struct MatFileCloser {
    void operator()(mat_t* mat) const { Mat_Close(mat); }
};
struct MatVarFree {
    void operator()(matvar_t* var) const { Mat_VarFree(var); }
};
using MatVarPtr = std::unique_ptr<matvar_t, MatVarFree>;

// An HDF5 identifier closed by `close` when it goes.
template <herr_t (*close)(hid_t)> struct Hdf5Id {
    hid_t id = -1;
    explicit Hdf5Id(hid_t value) : id(value) {}
    ~Hdf5Id() {
        if (id >= 0) close(id);
    }
    Hdf5Id(const Hdf5Id&) = delete;
    Hdf5Id& operator=(const Hdf5Id&) = delete;
};

uint64_t UnsignedFromProc(const char* path, const char* key) {
    FILE* file = std::fopen(path, "r");
    if (!file) return 0;
    char line[256];
    uint64_t value = 0;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, key, keyLength) == 0) {
            value = std::strtoull(line + keyLength, nullptr, 10);
            break;
        }
    std::fclose(file);
    return value;
}

uint64_t VirtualSize() {
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long long pages = 0;
    if (std::fscanf(file, "%llu", &pages) != 1) pages = 0;
    std::fclose(file);
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

uint64_t Count(const matvar_t* v) {
    uint64_t count = 1;
    for (int i = 0; i < v->rank; ++i) {
        const uint64_t d = v->dims[i];
        if (d != 0 && count > std::numeric_limits<uint64_t>::max() / d)
            return std::numeric_limits<uint64_t>::max();
        count *= d;
    }
    return count;
}

// The memory type of a numeric or character array as HDF5 reads it, and its element type.
bool Layout(int classId, hid_t& memoryType, uint32_t& type) {
    switch (classId) {
    case MAT_C_DOUBLE:
        memoryType = H5T_NATIVE_DOUBLE, type = miDOUBLE;
        return true;
    case MAT_C_SINGLE:
        memoryType = H5T_NATIVE_FLOAT, type = miSINGLE;
        return true;
    case MAT_C_INT8:
        memoryType = H5T_NATIVE_INT8, type = miINT8;
        return true;
    case MAT_C_UINT8:
        memoryType = H5T_NATIVE_UINT8, type = miUINT8;
        return true;
    case MAT_C_INT16:
        memoryType = H5T_NATIVE_INT16, type = miINT16;
        return true;
    case MAT_C_UINT16:
        memoryType = H5T_NATIVE_UINT16, type = miUINT16;
        return true;
    case MAT_C_INT32:
        memoryType = H5T_NATIVE_INT32, type = miINT32;
        return true;
    case MAT_C_UINT32:
        memoryType = H5T_NATIVE_UINT32, type = miUINT32;
        return true;
    case MAT_C_INT64:
        memoryType = H5T_NATIVE_INT64, type = miINT64;
        return true;
    case MAT_C_UINT64:
        memoryType = H5T_NATIVE_UINT64, type = miUINT64;
        return true;
    case MAT_C_CHAR:
        memoryType = H5T_NATIVE_UINT16, type = miUTF16;
        return true;
    default:
        return false;
    }
}

bool IsNumeric(const matvar_t* v) {
    return v->class_type >= MAT_C_DOUBLE && v->class_type <= MAT_C_UINT64;
}

TMatVar Head(const matvar_t* v, const QString& name) {
    TMatVar var;
    var.Name = name;
    var.ElementType = miMATRIX;
    var.ClassId = uint8_t(v->class_type);
    var.ArrayFlags = uint8_t((v->isComplex ? kComplexFlag : 0) | (v->isLogical ? kLogicalFlag : 0) |
                             (v->isGlobal ? kGlobalFlag : 0));
    for (int i = 0; i < v->rank; ++i) {
        if (v->dims[i] > size_t(std::numeric_limits<int32_t>::max())) throw InvalidFile();
        var.Dims.append(int32_t(v->dims[i]));
    }
    return var;
}

// A real array of one or two dimensions: read straight from its dataset.
bool ReadsDirectly(const matvar_t* v) {
    hid_t memoryType = -1;
    uint32_t type = 0;
    return Layout(v->class_type, memoryType, type) && !v->isComplex && v->rank <= 2;
}

QByteArray Allocated(const QString& name, uint64_t bytes) {
    if (!Affordable(bytes) || bytes > uint64_t(std::numeric_limits<qsizetype>::max()))
        throw OutOfMemory{name, bytes};
    QByteArray buffer(qsizetype(bytes), Qt::Uninitialized);
    PreferHugePages(buffer.data(), bytes);
    return buffer;
}

// A contiguous dataset kept in the memory's own number format is copied straight from the file, on
// two threads at once: that is all HDF5's read of it would do, on one thread.
bool ReadContiguous(const QByteArray& path, hid_t dataset, hid_t memoryType, QByteArray& out) {
    const Hdf5Id<H5Pclose> layout(H5Dget_create_plist(dataset));
    const Hdf5Id<H5Tclose> fileType(H5Dget_type(dataset));
    const haddr_t offset = H5Dget_offset(dataset);
    if (layout.id < 0 || H5Pget_layout(layout.id) != H5D_CONTIGUOUS || fileType.id < 0 ||
        H5Tequal(fileType.id, memoryType) <= 0 || offset == HADDR_UNDEF ||
        H5Dget_storage_size(dataset) < hsize_t(out.size()))
        return false;
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const uint64_t size = uint64_t(out.size()), half = (size / 2) & ~uint64_t(4095);
    const auto copy = [&](uint64_t from, uint64_t to) {
        for (uint64_t at = from; at < to;) {
            const ssize_t got = ::pread(descriptor, out.data() + at,
                                        size_t(std::min<uint64_t>(to - at, 1u << 30)), off_t(offset + at));
            if (got <= 0) return false;
            at += uint64_t(got);
        }
        return true;
    };
    bool secondHalf = false;
    std::thread second([&] { secondHalf = copy(half, size); });
    const bool firstHalf = copy(0, half);
    second.join();
    ::close(descriptor);
    return firstHalf && secondHalf;
}

// The whole dataset `/name` as HDF5 reads it, which is faster than libmatio's hyperslab read of the
// same data and fills our buffer without a copy.
void ReadDataset(const QByteArray& path, hid_t file, const matvar_t* v, TMatVar& var) {
    hid_t memoryType = -1;
    Layout(v->class_type, memoryType, var.RealType);
    const uint64_t count = Count(v);
    var.RealData = Allocated(var.Name, count * uint64_t(ElementSize(var.RealType)));
    if (count == 0) return;
    const Hdf5Id<H5Dclose> dataset(H5Dopen2(file, (QByteArray("/") + v->name).constData(), H5P_DEFAULT));
    if (dataset.id < 0) throw InvalidFile();
    const Hdf5Id<H5Sclose> space(H5Dget_space(dataset.id));
    if (space.id < 0 || H5Sget_simple_extent_npoints(space.id) != hssize_t(count)) throw InvalidFile();
    if (ReadContiguous(path, dataset.id, memoryType, var.RealData)) return;
    if (H5Dread(dataset.id, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, var.RealData.data()) < 0)
        throw InvalidFile();
}

constexpr int kDeepestNesting = 32;

// One array inside a structure or cell, already read whole by libmatio.
void Walk(const matvar_t* v, const QString& path, int depth, TLevel73Reading& out) {
    if (!v) return; // an empty [] in a cell or field
    if (depth >= kDeepestNesting) {
        out.Notes.append(PassedOver(path, QStringLiteral("слишком глубокая вложенность")));
        return;
    }
    const uint64_t count = Count(v);
    if (v->class_type == MAT_C_STRUCT) {
        const unsigned fields = Mat_VarGetNumberOfFields(const_cast<matvar_t*>(v));
        char* const* names = Mat_VarGetStructFieldnames(v);
        for (uint64_t k = 0; k < count; ++k) {
            const QString element = count == 1 ? path : path + u'(' + QString::number(k + 1) + u')';
            for (unsigned f = 0; f < fields; ++f)
                Walk(Mat_VarGetStructFieldByIndex(const_cast<matvar_t*>(v), f, size_t(k)),
                     element + u'.' + QString::fromUtf8(names[f]), depth + 1, out);
        }
        return;
    }
    if (v->class_type == MAT_C_CELL) {
        if (count > uint64_t(std::numeric_limits<int>::max())) throw InvalidFile();
        for (uint64_t k = 0; k < count; ++k)
            Walk(Mat_VarGetCell(const_cast<matvar_t*>(v), int(k)),
                 path + u'{' + QString::number(k + 1) + u'}', depth + 1, out);
        return;
    }
    if (!IsNumeric(v)) {
        out.Notes.append(PassedOver(path, QStringLiteral("класс ") + ClassName(uint8_t(v->class_type))));
        return;
    }
    TMatVar var = Head(v, path);
    var.Supported = true;
    if (ReadsDirectly(v)) {
        var.RealType = uint32_t(v->data_type);
        const int width = ElementSize(var.RealType);
        const uint64_t bytes = count * uint64_t(width);
        if (width == 0 || (bytes > 0 && (!v->data || v->nbytes < bytes))) throw InvalidFile();
        var.RealData = Allocated(path, bytes);
        if (bytes > 0) std::memcpy(var.RealData.data(), v->data, bytes);
    }
    // Otherwise complex or of more dimensions: refused with its reason when converted.
    out.Inner.append(std::move(var));
}

} // namespace

bool IsLevel73Header(const QByteArray& header) {
    if (header.size() < 128) return false;
    const auto at = [&](int i) { return uint8_t(header[i]); };
    return (at(126) == 'I' && at(127) == 'M' && at(124) == 0x00 && at(125) == 0x02) ||
           (at(126) == 'M' && at(127) == 'I' && at(124) == 0x02 && at(125) == 0x00);
}

bool Affordable(uint64_t bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const uint64_t used = VirtualSize();
        if (used >= limit.rlim_cur || bytes > limit.rlim_cur - used) return false;
    }
    const uint64_t availableKb = UnsignedFromProc("/proc/meminfo", "MemAvailable:");
    if (availableKb == 0) return true; // nothing to go by
    const uint64_t swapKb = UnsignedFromProc("/proc/meminfo", "SwapFree:");
    return bytes / 1024 <= availableKb + swapKb;
}

void PreferHugePages(void* data, uint64_t bytes) {
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    if (bytes < 2 * kHugePage) return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

QString OutOfMemoryFor(const QString& name, uint64_t bytes) {
    const uint64_t megabytes = (bytes + (uint64_t(1) << 20) - 1) >> 20;
    const QString needed = QString::number(megabytes) + QStringLiteral(" МБ.");
    if (name.isEmpty()) return TBackgroundJob::OutOfMemoryMessage() + QStringLiteral(" Нужно ") + needed;
    return TBackgroundJob::OutOfMemoryMessage() + QStringLiteral(" Переменной ") + name +
           QStringLiteral(" нужно ") + needed;
}

QString PassedOver(const QString& path, const QString& why) {
    return path + QStringLiteral(": ") + why;
}

TLevel73Reading ReadLevel73(const QString& path, TJobProgress* job) {
    TLevel73Reading out;
    const std::lock_guard<std::mutex> locked(LibraryLock());
    QuietLibraries();
    const QByteArray localPath = path.toLocal8Bit();
    try {
        const std::unique_ptr<mat_t, MatFileCloser> mat(Mat_Open(localPath.constData(), MAT_ACC_RDONLY));
        if (!mat || Mat_GetVersion(mat.get()) != MAT_FT_MAT73) throw InvalidFile();
        const Hdf5Id<H5Fclose> file(H5Fopen(localPath.constData(), H5F_ACC_RDONLY, H5P_DEFAULT));
        if (file.id < 0) throw InvalidFile();
        for (;;) {
            if (JobCancelled(job)) {
                out = TLevel73Reading();
                out.Cancelled = true;
                return out;
            }
            const MatVarPtr info(Mat_VarReadNextInfo(mat.get()));
            if (!info) break;
            if (!info->name) continue;
            TMatVar var = Head(info.get(), QString::fromUtf8(info->name));
            if (ReadsDirectly(info.get())) {
                ReadDataset(localPath, file.id, info.get(), var);
                var.Supported = true;
                JobAdvance(job, var.RealData.size());
            } else if (info->class_type == MAT_C_STRUCT || info->class_type == MAT_C_CELL) {
                // Read whole by libmatio, which follows the cells' references.
                const MatVarPtr whole(Mat_VarRead(mat.get(), info->name));
                if (whole)
                    Walk(whole.get(), var.Name, 0, out);
                else
                    out.Notes.append(PassedOver(var.Name, QStringLiteral("содержимое повреждено")));
            }
            // Anything else stays a head without data: refused with its reason when converted.
            out.Vars.append(std::move(var));
        }
    } catch (const InvalidFile&) {
        out = TLevel73Reading();
        out.Invalid = true;
    } catch (const OutOfMemory& e) {
        out = TLevel73Reading();
        out.OutOfMemory = OutOfMemoryFor(e.name, e.bytes);
    } catch (const std::bad_alloc&) {
        out = TLevel73Reading();
        out.OutOfMemory = TBackgroundJob::OutOfMemoryMessage();
    }
    return out;
}

} // namespace matfile
