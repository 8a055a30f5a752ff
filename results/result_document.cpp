/*
 * Registers ResultDocument with wx's runtime type information as an abstract class.
 */
#include "results/result_document.h"

namespace dolvanik {

wxIMPLEMENT_ABSTRACT_CLASS(ResultDocument, wxDocument);

}  // namespace dolvanik
