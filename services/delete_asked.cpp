#include "services/delete_asked.h"

#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "services/operator_boxes.h"

namespace tikora {

int DeleteCompetitorAsked(platform::Hwnd dialog, int index) {
  int followed = index;
  SelectedCompetitorStore follow(followed);
  follow.Select(index);
  bool yes = false;
  const OperatorQuestion box = QuestionBox(dialog);
  // A Yes for a record that has moved is taken here, for the record where it now stands.
  const auto ask = [&](const OperatorMessage& question) {
    yes = box(question);
    return yes && followed == index;
  };
  int result = DeleteCompetitor(index, false, ask, NoticeBox(dialog));
  if (result == -4 && yes) result = followed >= 0 ? DeleteCompetitor(followed, true, {}, NoticeBox(dialog)) : -1;
  UnregisterIndexStore(&follow);
  return result;
}

}  // namespace tikora
