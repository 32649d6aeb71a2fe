/* Stands in for a DLL of the chip vendor's in the release tests. With
   ENTRY_POINTS defined (a list of names), it exports those names. */
#ifdef ENTRY_POINTS
#define EXPORT(name) __declspec(dllexport) long name(void) { return 4; }
ENTRY_POINTS
#else
__declspec(dllexport) long StandIn(void) { return 0; }
#endif
