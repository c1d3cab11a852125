/*
 * Declares typed reads as pure virtual methods, so code can read from a byte source through this
 * interface without knowing the class that implements it.
 */
#pragma once
// The reading half of a byte array.
#include <cstdint>
#include <optional>

#include "runtime/Dynamic.h"

namespace kite::utils {

class ByteArrayData;

class IDataInput {
public:
    virtual ~IDataInput() = default;
    virtual uint32_t get_bytesAvailable() const = 0;
    virtual std::optional<int32_t> get_endian() const = 0;
    virtual std::optional<int32_t> set_endian(std::optional<int32_t> value) = 0;
    virtual bool readBoolean() = 0;
    virtual int32_t readByte() = 0;
    // The target is a reference, so a caller must have an existing array to pass; null cannot be
    // given.
    virtual void readBytes(ByteArrayData& bytes, int32_t offset = 0, int32_t length = 0) = 0;
    virtual double readDouble() = 0;
    virtual double readFloat() = 0;
    virtual int32_t readInt() = 0;
    virtual rt::String readMultiByte(int32_t length, const rt::String& charSet) = 0;
    virtual rt::Dynamic readObject() = 0;
    virtual int32_t readShort() = 0;
    virtual int32_t readUnsignedByte() = 0;
    // Unsigned, because values above 2147483647 do not fit the int32_t of readInt.
    virtual uint32_t readUnsignedInt() = 0;
    virtual int32_t readUnsignedShort() = 0;
    virtual rt::String readUTF() = 0;
    virtual rt::String readUTFBytes(int32_t length) = 0;
};

}  // namespace kite::utils
