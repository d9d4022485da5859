/*
 * Plays the NFC-e service for tests. NFCeEnviar records each sale it is given. It then refuses at
 * the first failing check, in order: not fiscal, another nature, a scripted failure. A refusal
 * goes into Erros and through the error event. Otherwise it writes the outcome columns through
 * TTransicaoVenda as the counter's conclusion, then raises the status and success events. The
 * access key comes from Chave, so a test can compute the key it expects for a sale.
 */
#include "tests/support/ServicoNFCeFalso.h"

#include "core/TTransicaoVenda.h"
#include "core/TdmConexao.h"

ServicoNFCeFalso::ServicoNFCeFalso(TdmConexao& aConexao) : FConexao(aConexao) {}

// Fills %1 with the number padded to 8 digits, %2 with 1 and %3 with the sale modulo 100000000
// padded to 8, then appends '0': 26 fixed digits + 8 + 1 + 8 + 1 = 44. Number 42 and sale 7 end
// the key in 000000421000000070.
QString ServicoNFCeFalso::Chave(int aNumero, int aIDVenda)
{
    // UF 35, 2507, the test shop's CNPJ, model 65, series 001, the number, normal issue, the
    // sale as the random code, and a digit.
    return QStringLiteral("35250711222333000181650010%1%2%3")
        .arg(aNumero, 8, 10, QLatin1Char('0'))
        .arg(1)
        .arg(aIDVenda % 100000000, 8, 10, QLatin1Char('0'))
        .append(QLatin1Char('0'));
}

bool ServicoNFCeFalso::NFCeEnviar(const TVendaFiscalInfo& aVenda)
{
    // Recorded before any check, so refused sales appear in Recebidas too.
    Recebidas.append(aVenda);
    QString erro;
    if (!aVenda.TipoVendaFiscal)
        erro = QStringLiteral("Venda não é fiscal");
    else if (aVenda.NaturezaFiscal != u"NFCE")
        erro = QStringLiteral("Natureza fiscal não é NFC-e");
    else if (Resposta == TResposta::Falha)
        erro = QStringLiteral("Erro ao processar NFC-e.\rTente novamente.");
    if (!erro.isEmpty()) {
        Erros.append(erro);
        if (OnNFCeError)
            OnNFCeError(erro);
        return false;
    }
    // Contingency writes the same key but leaves protocol and receipt NULL; an authorised sale 7
    // gets 135250000000007 as both.
    const bool autorizada = Resposta == TResposta::Autorizada;
    const QString chave = Chave(aVenda.NumeroNotaFiscal, aVenda.IDVenda);
    {
        // The outcome as the counter's service writes it: the counter's conclusion, through the
        // sale's situation.
        TTransicaoVenda::TEscrita escrita;
        escrita.Operacao = TTransicaoVenda::TOperacao::ConclusaoBalcao;
        escrita.Colunas = {
            {QStringLiteral("STATUS"), autorizada ? QStringLiteral("TRANSMITIDO") : QStringLiteral("CONTIGENCIA"), {}},
            {QStringLiteral("NFE_TRANSMITIDO"), autorizada ? QStringLiteral("SIM") : QStringLiteral("OFFLINE"), {}},
            {QStringLiteral("NFE_SITUACAOCODIGO"), autorizada ? QStringLiteral("100") : QStringLiteral("0"), {}},
            {QStringLiteral("NFE_SITUACAOSEFAZ"),
             autorizada ? QStringLiteral("Autorizado o uso da NF-e") : QStringLiteral("Emitida em contingência"), {}},
            {QStringLiteral("NFE_CHAVEACESSO"), chave, {}},
            {QStringLiteral("NFE_PROTOCOLOUSO"),
             autorizada ? QVariant(QStringLiteral("1352500%1").arg(aVenda.IDVenda, 8, 10, QLatin1Char('0'))) : QVariant(),
             {}},
            {QStringLiteral("NFE_RECIBO"),
             autorizada ? QVariant(QStringLiteral("1352500%1").arg(aVenda.IDVenda, 8, 10, QLatin1Char('0'))) : QVariant(),
             {}},
            {QStringLiteral("NFE_VALIDADO"), QStringLiteral("SIM"), {}}};
        (void)TTransicaoVenda::Escrever(FConexao.DBConexao, aVenda.IDVenda, escrita);
    }
    if (OnStatusChange)
        OnStatusChange(QStringLiteral("NFC-e processada com sucesso"), false);
    if (OnNFCeSuccess)
        OnNFCeSuccess(chave);
    return true;
}
