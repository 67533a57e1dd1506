// The open and save file choosers. The desktop's own (GTK) chooser is used when the
// system has it; otherwise, and whenever TIKORA_FILE_CHOOSER=fltk asks for it (the
// screen tests, which must drive one chooser the same way on every machine), a chooser
// of the backend's own: a folder list and a name field that keeps what is typed into
// it exactly, running on the layer's nested loop so times keep arriving.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/filename.H>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/files.h"
#include "platform/window/fltk/fltk_internal.h"

namespace tikora::platform::fltkui {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The desktop's chooser, unless the tests ask for the backend's own or there is none.
bool UseDesktopChooser() {
  const char* wanted = getenv("TIKORA_FILE_CHOOSER");
  if (wanted && std::strcmp(wanted, "fltk") == 0) return false;
  for (const char* library : {"libgtk-3.so.0", "libgtk-x11-2.0.so.0"}) {
    if (void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
      dlclose(handle);
      return true;
    }
    if (void* handle = dlopen(library, RTLD_LAZY)) {
      dlclose(handle);
      return true;
    }
  }
  return false;
}

// A pattern list of the system ("*.dat;*.txt") as FLTK matches it ("{*.dat,*.txt}").
std::string FltkPattern(std::string pattern) {
  for (char& c : pattern) {
    if (c == ';') c = ',';
  }
  return pattern.find(',') != std::string::npos ? "{" + pattern + "}" : pattern;
}

std::string Title(const FileDialogRequest& request) {
  if (!request.title.empty()) return Utf8(request.title);
  return request.save ? Utf8("Tallenna nimell\xe4") : Utf8("Avaa");
}

// The starting folder and name: the proposed name may carry a folder of its own.
void StartingPoint(const FileDialogRequest& request, std::string* folder, std::string* name) {
  *folder = request.initialFolder.empty() ? std::string() : NativePath(request.initialFolder);
  *name = NativePath(request.fileName);
  size_t slash = name->find_last_of('/');
  if (slash != std::string::npos) {
    std::string itsFolder = name->substr(0, slash + 1);
    if (IsFolder(itsFolder)) *folder = itsFolder;
    *name = name->substr(slash + 1);
  }
  if (folder->empty() || !IsFolder(*folder)) {
    char here[4096];
    *folder = getcwd(here, sizeof here) ? here : "/";
  }
  *folder = WithoutTrailingSlash(*folder);
  // A pattern proposed as the name ("*.txt") is the filter's, not a name.
  if (name->find_first_of("*?") != std::string::npos) name->clear();
}

class OwnChooser {
 public:
  explicit OwnChooser(const FileDialogRequest& request) : request_(request) {
    title_ = Title(request);
    window_ = std::make_unique<Fl_Double_Window>(560, 420);
    window_->copy_label(title_.c_str());
    folderBox_ = new Fl_Box(10, 8, 540, 22);
    folderBox_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    folderBox_->labelsize(kDialogFontSize);
    browser_ = new Fl_File_Browser(10, 34, 540, 266);
    browser_->type(FL_HOLD_BROWSER);
    browser_->textsize(kDialogFontSize);
    browser_->iconsize(14);
    browser_->callback([](Fl_Widget*, void* self) { static_cast<OwnChooser*>(self)->Picked(); }, this);
    // Labels are copied: a widget keeps only a pointer to a label it is given.
    name_ = new Fl_Input(130, 310, 420, 26);
    name_->copy_label(Utf8("Tiedoston nimi:").c_str());
    name_->labelsize(kDialogFontSize);
    name_->textsize(kDialogFontSize);
    types_ = new Fl_Choice(130, 344, 420, 26);
    types_->copy_label(Utf8("Tiedostotyyppi:").c_str());
    types_->labelsize(kDialogFontSize);
    types_->textsize(kDialogFontSize);
    for (auto& [label, pattern] : request.filters) {
      // The menu reads '/', '&' and '_' in an added text; the labels keep them.
      labels_.push_back(Utf8(label) + " (" + pattern + ")");
      std::string escaped;
      for (char c : labels_.back()) {
        if (c == '/' || c == '\\' || c == '&' || c == '_') escaped += '\\';
        escaped += c;
      }
      types_->add(escaped.c_str());
    }
    if (request.filters.empty()) types_->add("*");
    int index = request.filterIndex - 1;
    types_->value(index >= 0 && index < types_->size() - 1 ? index : 0);
    types_->callback([](Fl_Widget*, void* self) { static_cast<OwnChooser*>(self)->Show(); }, this);
    auto* ok = new Fl_Return_Button(370, 382, 85, 28, request.save ? "Tallenna" : "Avaa");
    auto* cancel = new Fl_Button(465, 382, 85, 28, "Peruuta");
    ok->labelsize(kDialogFontSize);
    cancel->labelsize(kDialogFontSize);
    ok->callback([](Fl_Widget*, void* self) { static_cast<OwnChooser*>(self)->Accept(); }, this);
    cancel->callback([](Fl_Widget*, void* self) { static_cast<OwnChooser*>(self)->answer_ = -1; }, this);
    window_->callback([](Fl_Widget*, void* self) { static_cast<OwnChooser*>(self)->answer_ = -1; }, this);
    window_->end();
    std::string name;
    StartingPoint(request, &folder_, &name);
    name_->value(Utf8(name).c_str());
    Show();
  }

  // The chosen path, or empty when the operator cancelled.
  std::string Run() {
    window_->hotspot(window_.get());
    RunModalWindow(window_.get(), [&] { return answer_ != 0; }, request_.owner, name_);
    return answer_ > 0 ? chosen_ : std::string();
  }

 private:
  void Show() {
    folderLabel_ = folder_;
    folderBox_->copy_label(folderLabel_.c_str());
    int type = types_->value();
    std::string pattern = type >= 0 && type < static_cast<int>(request_.filters.size())
                              ? FltkPattern(request_.filters[type].second)
                              : std::string("*");
    browser_->filter(pattern.c_str());
    // The list starts with "../", the way up.
    browser_->load(folder_.c_str());
  }

  void Picked() {
    int line = browser_->value();
    if (line < 1) return;
    std::string entry = browser_->text(line);
    bool folder = !entry.empty() && entry.back() == '/';
    if (folder) {
      if (Fl::event_clicks()) Enter(entry);
      return;
    }
    name_->value(entry.c_str());
    if (Fl::event_clicks()) Accept();
  }

  void Enter(const std::string& entry) {
    if (entry == "../") {
      size_t slash = folder_.find_last_of('/');
      folder_ = slash == 0 || slash == std::string::npos ? "/" : folder_.substr(0, slash);
    } else {
      folder_ = WithoutTrailingSlash(folder_ == "/" ? "/" + entry : folder_ + "/" + entry);
    }
    Show();
  }

  void Accept() {
    // What the operator typed is taken as it stands: a whole path, or a name in the
    // folder shown.
    std::string typed = name_->value();
    if (typed.empty()) return;
    std::string path = typed[0] == '/' ? typed : (folder_ == "/" ? "/" : folder_ + "/") + typed;
    if (IsFolder(path)) {
      folder_ = WithoutTrailingSlash(path);
      name_->value("");
      Show();
      return;
    }
    chosen_ = path;
    filterIndex_ = types_->value() + 1;
    answer_ = 1;
  }

 public:
  int FilterIndex() const { return filterIndex_; }

 private:
  const FileDialogRequest& request_;
  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Box* folderBox_;
  Fl_File_Browser* browser_;
  Fl_Input* name_;
  Fl_Choice* types_;
  std::string title_;
  std::string folderLabel_;
  std::deque<std::string> labels_;
  std::string folder_;
  std::string chosen_;
  int filterIndex_ = 1;
  int answer_ = 0;
};

// The desktop's chooser; empty when cancelled.
std::string RunDesktopChooser(FileDialogRequest& request) {
  Fl_Native_File_Chooser chooser(request.save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                              : Fl_Native_File_Chooser::BROWSE_FILE);
  // The chooser keeps copies of what it is given.
  const std::string title = Title(request);
  chooser.title(title.c_str());
  std::string filter;
  for (auto& [label, pattern] : request.filters) {
    filter += Utf8(label) + "\t" + FltkPattern(pattern) + "\n";
  }
  if (!filter.empty()) chooser.filter(filter.c_str());
  if (request.filterIndex >= 1 && request.filterIndex <= static_cast<int>(request.filters.size())) {
    chooser.filter_value(request.filterIndex - 1);
  }
  std::string folder, name;
  StartingPoint(request, &folder, &name);
  const std::string nameUtf8 = Utf8(name);
  chooser.directory(folder.c_str());
  if (!nameUtf8.empty()) chooser.preset_file(nameUtf8.c_str());
  if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename()) return {};
  request.filterIndex = chooser.filter_value() + 1;
  return chooser.filename();
}

}  // namespace

bool ShowFileChooserWindow(FileDialogRequest& request) {
  std::string chosen;
  if (UseDesktopChooser()) {
    chosen = RunDesktopChooser(request);
  } else {
    OwnChooser chooser(request);
    chosen = chooser.Run();
    if (!chosen.empty()) request.filterIndex = chooser.FilterIndex();
  }
  if (chosen.empty()) return false;
  if (request.save && !request.defaultExtension.empty()) {
    size_t slash = chosen.find_last_of('/');
    size_t dot = chosen.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
      chosen += "." + request.defaultExtension;
    }
  }
  if (request.save && (request.flags & OFN_OVERWRITEPROMPT) && FileExists(chosen)) {
    MessageBoxRequest ask{request.owner, Cp1252(chosen.c_str()) + " on jo olemassa.\nHaluatko korvata sen?",
                          request.title.empty() ? "Tallenna nimell\xe4" : request.title,
                          MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2};
    if (ShowMessageBoxWindow(ask) != IDYES) return false;
  }
  // The path as the file system has it.
  request.fileName = chosen;
  return true;
}

}  // namespace tikora::platform::fltkui
