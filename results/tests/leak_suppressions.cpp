// Fontconfig and cairo keep their font caches for the life of the process; the PDF pages
// of the printing tests fill them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libcairo\nleak:libpixman\nleak:libfreetype\n";
}
