/*
 * Hands DeleteCompetitorFollowed the question and notice boxes of the dialog and returns its
 * result.
 */
#include "services/delete_asked.h"

#include "core/delete_followed.h"
#include "services/operator_boxes.h"

namespace tikora {

int DeleteCompetitorAsked(platform::Hwnd dialog, int index) {
  return DeleteCompetitorFollowed(index, QuestionBox(dialog), NoticeBox(dialog));
}

}  // namespace tikora
