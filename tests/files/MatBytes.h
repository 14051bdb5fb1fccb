// Building MAT-file bytes by hand for the reader's tests.
#pragma once

#include <QByteArray>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace matbytes {

inline void U32(QByteArray& out, uint32_t value) {
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

inline void Pad8(QByteArray& out) {
    while (out.size() % 8 != 0)
        out.append('\0');
}

inline QByteArray Doubles(std::initializer_list<double> values) {
    QByteArray out;
    for (double v : values)
        out.append(reinterpret_cast<const char*>(&v), 8);
    return out;
}

// A normal sub-element: tag, data, zero padding to 8 bytes.
inline QByteArray Element(uint32_t type, const QByteArray& data) {
    QByteArray out;
    U32(out, type);
    U32(out, uint32_t(data.size()));
    out.append(data);
    Pad8(out);
    return out;
}

// A small element: type and size in 16 bits each, up to 4 data bytes in the tag.
inline QByteArray SmallElement(uint16_t type, const QByteArray& data) {
    QByteArray out;
    U32(out, uint32_t(type) | uint32_t(data.size()) << 16);
    out.append(data);
    Pad8(out);
    return out;
}

inline QByteArray Dims(std::initializer_list<int32_t> dims) {
    QByteArray data;
    for (int32_t d : dims)
        U32(data, uint32_t(d));
    return Element(5, data);
}

inline QByteArray Flags(uint8_t classId, uint8_t flags = 0) {
    QByteArray data(8, '\0');
    data[0] = char(classId);
    data[1] = char(flags);
    return Element(6, data);
}

// A matrix element around the given sub-elements.
inline QByteArray Matrix(const QByteArray& content) {
    return Element(14, content);
}

inline QByteArray Header(const char* text = "MATLAB 5.0 MAT-file, test") {
    QByteArray out(text);
    out = out.leftJustified(116, ' ', true);
    out.append(QByteArray(8, '\0'));
    out.append("\x00\x01IM", 4);
    return out;
}

inline QByteArray Level4(int32_t type, int32_t rows, int32_t columns, int32_t imaginary,
                         const QByteArray& name, const QByteArray& data) {
    QByteArray out;
    for (int32_t v : {type, rows, columns, imaginary, int32_t(name.size())})
        U32(out, uint32_t(v));
    out.append(name);
    out.append(data);
    return out;
}

// A level-5 file of one compressed rows x columns double matrix of zeros, deflated as it goes: a
// few hundred bytes per megabyte of data, without the data ever in memory.
inline QByteArray CompressedZeros(const QByteArray& name, int32_t rows, int32_t columns) {
    const uint64_t dataBytes = uint64_t(rows) * uint64_t(columns) * 8;
    QByteArray head = Flags(6) + Dims({rows, columns}) + SmallElement(1, name);
    QByteArray inner;
    U32(inner, 14);
    U32(inner, uint32_t(head.size() + 8 + dataBytes));
    inner += head;
    U32(inner, 9);
    U32(inner, uint32_t(dataBytes));
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    QByteArray packed;
    const QByteArray zeros(1 << 20, '\0');
    char out[1 << 16];
    const auto feed = [&](const QByteArray& bytes, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            packed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(inner, Z_NO_FLUSH);
    for (uint64_t left = dataBytes; left > 0;) {
        const uint64_t piece = std::min<uint64_t>(left, uint64_t(zeros.size()));
        feed(zeros.left(qsizetype(piece)), Z_NO_FLUSH);
        left -= piece;
    }
    feed({}, Z_FINISH);
    deflateEnd(&stream);
    QByteArray file = Header();
    U32(file, 15);
    U32(file, uint32_t(packed.size()));
    return file + packed;
}

} // namespace matbytes
