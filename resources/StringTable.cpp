#include "platform/ui/Resources.h"

namespace resources {

// Tool-bar hints: the part before the line break would be the status-line hint (empty for
// every button), the part after it is the tool tip.
void RegisterStrings() {
  static const struct { int id; const char* text; } table[] = {
      {101, "\nSlå av Ferolund"}, {102, "\nDagslys"},      {103, "\nSkumring"},       {104, "\nKveld"},
      {105, "\nNatt"},            {106, "\nOrinteringskart"}, {107, "\nPlotteskjerm"}, {108, "\nZoom inn"},
      {109, "\nZoom ut"},         {110, "\nGlobal"},       {111, "\nOversikt"},       {112, "\nOverseiling"},
      {113, "\nKystkart"},        {114, "\nHovedkart"},    {115, "\nHavnekart"},      {116, "\nDetaljer"},
      {117, "\nGlobal"},          {118, "\nObjekt info"},  {119, "\nAUTO"},           {120, "\nKURS OPP"},
      {121, "\nRADAR mode og avstand"}, {122, "\nPEILING"}, {123, "\nVRM"},         {124, "\nRUTE"},
      {125, "\nTRACK"},           {126, "\nARPA"},         {127, "\nARPA"},           {129, "\nSYMBOLER"},
      {130, "\nLINJER/FELT"},     {131, "\nEvent - M.O.B."}, {132, "\nKorrigere posisjon"},
      {133, "\n2D kart bakgrunn"}, {134, "\n3D presentasjon"}, {136, "\nDiverse"},
      {137, "\nBrukerveiledning"}, {138, "\nUtskrift"},
  };
  for (const auto& s : table) ui::RegisterString(s.id, s.text);
}

}  // namespace resources
