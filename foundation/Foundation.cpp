// Placeholder so the foundation library always has a translation unit.
namespace fennaro {
int foundationLibraryVersion()
{
    return 1;
}
} // namespace fennaro
