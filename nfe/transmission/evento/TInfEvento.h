#pragma once

// The header of one NF-e event (infEvento): who registers what against which NF-e, when, and the
// event's body. The description texts of every event type live here too.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/transmission/evento/TDetEvento.h"
#include "platform/money/TDateTime.h"

class TInfEvento
{
public:
    // "ID" + event code + the 44 key digits + the two-digit sequence; set by the writer and by
    // the readers.
    QString id;
    // The receiving authority: the stored code, or, while it is 0, the key's first two digits
    // (0 when they are no number).
    [[nodiscard]] int cOrgao() const;
    void setcOrgao(int valor) { FcOrgao = valor; }
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    // The author's CNPJ or CPF, digits or formatted.
    QString CNPJ;
    QString chNFe;
    // The author's local time.
    TDateTime dhEvento;
    TFisTipoEvento tpEvento = TFisTipoEvento::teNaoMapeado;
    // 1 to 99 per type and key; the component turns 0 into 1 before sending.
    int nSeqEvento = 0;
    // As read from a document; the writer writes the batch's version.
    QString versaoEvento;
    TDetEvento detEvento;

    // Takes over the header of another event (id, receiving authority as stored, environment,
    // author, key, time, type, sequence, version) and what its body carries for its type.
    void CopiarDe(const TInfEvento& origem);

    // The official description written as descEvento; empty for types without one.
    [[nodiscard]] QString DescEvento() const;
    // The six-digit code of tpEvento ("-99999" for teNaoMapeado).
    [[nodiscard]] QString TipoEvento() const;
    // The text shown for a type; "Não Definido" for types without one.
    [[nodiscard]] static QString DescricaoTipoEvento(TFisTipoEvento tipo);
    // The official description of a type; empty for types without one.
    [[nodiscard]] static QString DescEventoDoTipo(TFisTipoEvento tipo);

private:
    int FcOrgao = 0;
};
