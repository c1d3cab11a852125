/*
 * Converts between key codes and scan codes and registers both sets of constants with the runtime.
 * The two conversions live in KeyCode_Impl_ and ask the native layer; ScanCode_Impl_ forwards to
 * them under mirrored names.
 */
#include "plat/ui/KeyCode.h"
#include "plat/ui/ScanCode.h"

#include "plat/_internal/backend/native/SdlInput.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::ui {

namespace native = plat::_internal::backend::native;

// The native result is truncated to int32_t, the type in which codes are held here.
int32_t KeyCode_Impl_::fromScanCode(int32_t scanCode) { return rt::num::truncToInt32(native::plat_key_code_from_scan_code(scanCode)); }
int32_t KeyCode_Impl_::toScanCode(int32_t keyCode) { return rt::num::truncToInt32(native::plat_key_code_to_scan_code(keyCode)); }
int32_t ScanCode_Impl_::fromKeyCode(int32_t keyCode) { return KeyCode_Impl_::toScanCode(keyCode); }
int32_t ScanCode_Impl_::toKeyCode(int32_t scanCode) { return KeyCode_Impl_::fromScanCode(scanCode); }

namespace {
// A template because the two registrations use different ClassBuilder types; both code types share
// the operators of CodeOperators.
template <class B>
void comparisons(B& b) {
    using O = _internal::CodeOperators;
    b.staticMethod("gt", &O::gt).staticMethod("gte", &O::gte).staticMethod("lt", &O::lt);
    b.staticMethod("lte", &O::lte).staticMethod("plus", &O::plus);
}
}  // namespace

void KeyCode_Impl_::registerClass() {
    rt::ClassBuilder<KeyCode_Impl_> b("plat.ui._KeyCode.KeyCode_Impl_");
// Applied to each name and value of the key code list; #name turns the identifier into the
// registered string. The macro is undefined afterwards so that ScanCode_Impl_ can define it again.
#define PLAT_UI_REGISTER_CODE(name, value) b.staticConstant(#name, value);
    PLAT_UI_KEY_CODES(PLAT_UI_REGISTER_CODE)
#undef PLAT_UI_REGISTER_CODE
    b.staticMethod("fromScanCode", &KeyCode_Impl_::fromScanCode).staticMethod("toScanCode", &KeyCode_Impl_::toScanCode);
    comparisons(b);
}

void ScanCode_Impl_::registerClass() {
    rt::ClassBuilder<ScanCode_Impl_> b("plat.ui._ScanCode.ScanCode_Impl_");
#define PLAT_UI_REGISTER_CODE(name, value) b.staticConstant(#name, value);
    PLAT_UI_SCAN_CODES(PLAT_UI_REGISTER_CODE)
#undef PLAT_UI_REGISTER_CODE
    b.staticMethod("fromKeyCode", &ScanCode_Impl_::fromKeyCode).staticMethod("toKeyCode", &ScanCode_Impl_::toKeyCode);
    comparisons(b);
}

}  // namespace plat::ui
