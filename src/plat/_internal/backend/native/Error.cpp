/*
 * Keeps one error string per thread; setting copies the text, so the view may die after the call.
 */
#include "plat/_internal/backend/native/Error.h"

namespace plat::_internal::backend::native {
namespace {

thread_local std::string lastError;

}  // namespace

void plat_set_error(std::string_view reason) { lastError.assign(reason); }

std::string plat_get_error() { return lastError; }

void plat_clear_error() { lastError.clear(); }

}  // namespace plat::_internal::backend::native
