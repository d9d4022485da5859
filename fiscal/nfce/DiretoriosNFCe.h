#pragma once

// The fixed NFC-e folders of the sale screen and its data module, under the data root. The
// index is what their users rely on; entries 0 to 4 configure the engine's folders.

#include <QString>
#include <QStringList>

namespace DiretoriosNFCe {

enum Indice {
    Esquemas = 0,      // "Schemas/NFe": the engine's schema folder
    Inutilizadas = 1,  // "NFCe/Inutilizadas": voided-number files
    Geradas = 2,       // "NFCe/GERADAS": generated documents
    Eventos = 3,       // "NFCe/Eventos"
    Salvar = 4,        // "NFCe/Salvar": saved requests and replies
    PDF = 5,           // "NFCe/PDF": both DANFCe printers
    Log = 6,           // "Log/NFCe": created only
    Quantidade = 7
};

// The seven absolute paths in index order, under the data root as it is now. Nothing is created.
[[nodiscard]] QStringList Lista();

// One entry of the list.
[[nodiscard]] QString Caminho(Indice indice);

// Creates every folder of the list with its missing parents and returns the list. Raises
// InputOutputError when a folder cannot be created.
QStringList Criar();

} // namespace DiretoriosNFCe
