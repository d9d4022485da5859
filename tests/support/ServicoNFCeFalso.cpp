#include "tests/support/ServicoNFCeFalso.h"

#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

ServicoNFCeFalso::ServicoNFCeFalso(TdmConexao& aConexao) : FConexao(aConexao) {}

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
    const bool autorizada = Resposta == TResposta::Autorizada;
    const QString chave = Chave(aVenda.NumeroNotaFiscal, aVenda.IDVenda);
    {
        TransactionGuard guarda(FConexao.FDTransacao);
        Query q(FConexao.DBConexao,
                QStringLiteral("UPDATE VENDAS SET STATUS = :S, NFE_TRANSMITIDO = :T, NFE_SITUACAOCODIGO = :C, "
                               "NFE_SITUACAOSEFAZ = :M, NFE_CHAVEACESSO = :K, NFE_PROTOCOLOUSO = :P, NFE_RECIBO = :P, "
                               "NFE_VALIDADO = 'SIM' WHERE CODIGO = :V"));
        q.param(QStringLiteral("S")).setString(autorizada ? QStringLiteral("TRANSMITIDO") : QStringLiteral("CONTIGENCIA"));
        q.param(QStringLiteral("T")).setString(autorizada ? QStringLiteral("SIM") : QStringLiteral("OFFLINE"));
        q.param(QStringLiteral("C")).setString(autorizada ? QStringLiteral("100") : QStringLiteral("0"));
        q.param(QStringLiteral("M")).setString(autorizada ? QStringLiteral("Autorizado o uso da NF-e")
                                                          : QStringLiteral("Emitida em contingência"));
        q.param(QStringLiteral("K")).setString(chave);
        if (autorizada)
            q.param(QStringLiteral("P")).setString(QStringLiteral("1352500%1").arg(aVenda.IDVenda, 8, 10, QLatin1Char('0')));
        else
            q.param(QStringLiteral("P")).setNull();
        q.param(QStringLiteral("V")).setInteger(aVenda.IDVenda);
        q.execute();
        guarda.commit();
    }
    if (OnStatusChange)
        OnStatusChange(QStringLiteral("NFC-e processada com sucesso"), false);
    if (OnNFCeSuccess)
        OnNFCeSuccess(chave);
    return true;
}
