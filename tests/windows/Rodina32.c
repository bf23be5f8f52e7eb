/* A 32-bit DLL as the family's programs keep them in their folder: built with
   i686-w64-mingw32-gcc as its client library "libmysql.dll" (with -DKNIHOVNA) and as
   one of that library's authentication plugins. A 64-bit program cannot load either. */

#ifdef KNIHOVNA
__declspec(dllexport) void* __stdcall mysql_init(void* Spojeni) { return Spojeni; }
__declspec(dllexport) unsigned int __stdcall mysql_errno(void* Spojeni) {
  (void)Spojeni;
  return 2003;
}
#else
__declspec(dllexport) int _mysql_client_plugin_declaration_ = 32;
#endif
