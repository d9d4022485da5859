#pragma once

// The event batch service: sends the component's events (cancellations, correction letters and
// every other NF-e event) to the authority their type belongs to, signed one by one and checked
// against their schemas, and writes each event's answer back into the component's list, with the
// processed event (procEventoNFe) of every registered one.

#include <memory>

#include <QString>
#include <QStringList>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/transmission/servicos/TNFeWebService.h"

class TEventoNFe;
class TRetEventoNFe;

class TNFeEnvEvento : public TNFeWebService
{
public:
    // AEventos, the component's event list, is not owned.
    TNFeEnvEvento(TFisNFe& AOwner, TEventoNFe& AEventos);
    ~TNFeEnvEvento() override;

    // Files "<idLote>-ped-eve.xml" and "<idLote>-eve.xml"; results and the reply emptied.
    void Clear() override;

    // Batch number, 64-bit end to end; also the prefix of the saved files.
    qint64 idLote = 0;
    // The batch answer: 128 means processed.
    int cStat = 0;
    QString xMotivo;
    // The first event's environment, then the answer's.
    TFisTipoAmbiente TpAmb = TFisTipoAmbiente::taHomologacao;
    [[nodiscard]] TRetEventoNFe& EventoRetorno() const { return *FEventoRetorno; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    // Writes the batch, signs each event, validates the batch and each event's detail.
    void DefinirDadosMsg() override;
    // True for cStat 128; each event of the list takes the answer given to it.
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoResultado() const override;
    [[nodiscard]] QString PrefixoArquivos() const override;

private:
    void Validar(const QStringList& eventosAssinados, const TEventoNFe& lote);
    // The processed event of one registered event, saved when events are saved.
    void GerarProcEvento(int indice, int resposta);

    TEventoNFe& FEventos;
    std::unique_ptr<TRetEventoNFe> FEventoRetorno;
    // The signed evento elements of the last batch, in list order.
    QStringList FEventosAssinados;
    QString FCNPJ;
    QString FIE;
};
