// Linked only into sanitized binaries that carry the browser engine: the engine
// frees some of its own objects with another size than it made them with, a
// report that is not ours and cannot be suppressed by file. Every other check
// stays on, and ASAN_OPTIONS from the environment still add to this.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
