#include "core/delete_followed.h"

#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"

namespace tikora {

int DeleteCompetitorFollowed(int index, const OperatorQuestion& ask, const OperatorNotice& notice) {
  int followed = index;
  SelectedCompetitorStore follow(followed);
  follow.Select(index);
  bool yes = false;
  // A Yes for a record that has moved is taken here, for the record where it now stands.
  const auto asked = [&](const OperatorMessage& question) {
    yes = ask && ask(question);
    return yes && followed == index;
  };
  int result = DeleteCompetitor(index, false, asked, notice);
  if (result == -4 && yes) result = followed >= 0 ? DeleteCompetitor(followed, true, {}, notice) : -1;
  UnregisterIndexStore(&follow);
  return result;
}

}  // namespace tikora
