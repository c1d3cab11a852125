/*
 * Declares typed writes as pure virtual methods. It repeats the endian accessors of IDataInput
 * with the same signatures, so a class that implements both interfaces can satisfy both with one
 * definition.
 */
#pragma once
// The writing half of a byte array.
#include <cstdint>
#include <optional>

#include "runtime/Dynamic.h"

namespace kite::utils {

class ByteArrayData;

class IDataOutput {
public:
    virtual ~IDataOutput() = default;
    virtual std::optional<int32_t> get_endian() const = 0;
    virtual std::optional<int32_t> set_endian(std::optional<int32_t> value) = 0;
    virtual void writeBoolean(bool value) = 0;
    virtual void writeByte(int32_t value) = 0;
    // The source is a pointer, so unlike the target of IDataInput::readBytes it can be null, and
    // an implementation has to expect that.
    virtual void writeBytes(const ByteArrayData* bytes, int32_t offset = 0, int32_t length = 0) = 0;
    virtual void writeDouble(double value) = 0;
    virtual void writeFloat(double value) = 0;
    virtual void writeInt(int32_t value) = 0;
    virtual void writeMultiByte(const rt::String& value, const rt::String& charSet) = 0;
    virtual void writeObject(const rt::Dynamic& object) = 0;
    virtual void writeShort(int32_t value) = 0;
    virtual void writeUnsignedInt(uint32_t value) = 0;
    virtual void writeUTF(const rt::String& value) = 0;
    virtual void writeUTFBytes(const rt::String& value) = 0;
};

}  // namespace kite::utils
