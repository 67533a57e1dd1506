// Deleting a class, a class's competitors, and a competitor or class named by a delete
// request from another workstation. Refused while a sheet is open on what would go.
#pragma once

#include <functional>
#include <string_view>


namespace tikora {

// The class's competitors; the number deleted, or -1 no class, -2 a sheet is open on the
// class or one of its competitors, -3 one has captured times, -5 the operator said No,
// -6 some were left.
int DeleteClassCompetitors(int cls);

// The class itself after its competitors; the former number of classes, or the codes
// above and -4 when the operator said No to the class. The class goes behind the others
// first, so their order and the competitors' class indexes stay right. `ask` asks about
// an empty class too; `quiet` asks nothing (the request came from another workstation,
// whose operator already answered), refusals are still shown, but for a sheet or the
// comments window open on the class: then the deletion waits, told in the log and the
// status bar. `gone` is called once the
// class is empty and about to go, while its index still names it.
int DeleteClass(int cls, bool ask, bool quiet = false, const std::function<void(int cls)>& gone = {});

// A delete request: "*" the whole class (its index returned, deleted without questions),
// else the competitor of the class with that bib (its former index returned). -1 not found; -2 refused while
// a sheet is open on it (told in the log and the status bar, once while that sheet is open);
// another negative value when the deletion was refused.
int DeleteCompetitorByBib(int cls, std::string_view bibText);
// A sheet or the comments dialog closed: a received deletion that waited for it is tried
// again now, not only at the next change.
void RetryDeletionWaitingForEdit();

}  // namespace tikora
