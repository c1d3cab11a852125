#pragma once
// A position inside a byte buffer: the buffer (or null: no address) and a byte offset from the start of
// its storage. The record behind BytePointer.
#include <cstdint>

#include "plat/utils/Bytes.h"

namespace plat::utils {

class BytePointerData : public rt::Object {
public:
    BytePointerData(rt::Ref<Bytes> b, std::int32_t o) : bytes(std::move(b)), offset(o) {}

    rt::Ref<Bytes> bytes;
    std::int32_t offset = 0;

    static void registerClass();
};

}  // namespace plat::utils
