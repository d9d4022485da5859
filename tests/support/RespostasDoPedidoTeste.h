#pragma once

// Replies of the fake tax authority made from the request they answer, for the event, voiding,
// register and CSC tests: each takes the request as the service sent it (the SOAP envelope, or
// the bare message) and answers what the scripted status codes say, with the request's keys,
// types, sequences and numbers echoed back as a real authority does.
//
//     servidor.setHandler([](const FakeSefazServer::Request& r) {
//         return RespostasDoPedidoTeste::Soap(RespostasDoPedidoTeste::RetEnvEvento(QString::fromUtf8(r.body), 128, {{}}));
//     });

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace RespostasDoPedidoTeste {

// The answer to one event of the batch.
struct TRespostaEvento
{
    int cStat = 135;
    QString xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
    // Empty: "1352500000000" and the event's place in the batch (two digits).
    QString nProt;
    // Leaves tpEvento and nSeqEvento out, as the reply layout allows.
    bool semTipoESequencia = false;
    // Answers with this key instead of the event's.
    QString chNFe;
    // The recipient given as CPF instead of CNPJ.
    bool destinatarioCPF = false;
    QStringList chNFePend;
};

// retEnvEvento for the envEvento in the request: the batch's cStat and, when it is 128, one
// retEvento per event in order, the i-th event answered by respostas[i] (the last one repeats;
// an empty list answers every event with the defaults).
[[nodiscard]] QString RetEnvEvento(const QString& pedido, int cStatLote, const QList<TRespostaEvento>& respostas = {});

// retInutNFe for the inutNFe in the request: its identifier, state, year, document, model,
// series and range echoed, the status and protocol given (no protocol for a refusal).
[[nodiscard]] QString RetInutNFe(const QString& pedido, int cStat, const QString& xMotivo = QStringLiteral("Inutilizacao de numero homologado"),
                                 const QString& nProt = QStringLiteral("135250000000077"));

// One establishment of a register answer.
struct TCadastroResposta
{
    QString IE = QStringLiteral("110042490114");
    QString CNPJ = QStringLiteral("11222333000181");
    QString CPF;
    QString xNome = QStringLiteral("LOJA MODELO LTDA");
};

// retConsCad for the ConsCad in the request: its state and identifier echoed (a CNPJ or CPF as
// the register writes it, leading zeros dropped when `semZeros`), one infCad per establishment.
[[nodiscard]] QString RetConsCad(const QString& pedido, int cStat, const QList<TCadastroResposta>& cadastros = {},
                                 bool semZeros = false);

// retAdmCscNFCe for the admCscNFCe in the request: its operation echoed and one dadosCsc per
// (id, token) given.
[[nodiscard]] QString RetAdmCscNFCe(const QString& pedido, int cStat, const QList<QPair<int, QString>>& codigos = {});

// A SOAP 1.2 envelope whose body holds nfeResultMsg (or the given result element) around `xml`.
[[nodiscard]] QByteArray Soap(const QString& xml, const QString& elementoResultado = QStringLiteral("nfeResultMsg"));

} // namespace RespostasDoPedidoTeste
