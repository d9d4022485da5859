/*
 * Reads a sale's fiscal columns and judges them. Ler loads the row into a TLeitura. Estado copies
 * the state columns into TSituacaoVenda's reading and maps its document answer onto TEstado.
 * MotivoSemDocumento builds on Estado the user-facing text explaining why a row can't be printed
 * or mailed.
 */
#include "core/TDocumentoFiscal.h"

#include "core/TSituacaoVenda.h"
#include "platform/db/Query.h"

namespace {

// "NF-e" for the wizard's model 55, "NFC-e" for the counter's.
QString Nome(const TDocumentoFiscal::TLeitura& v)
{
    // Either column decides: TIPO_NF "NFE" or MODELO "55" names an NF-e; any other pair, empty
    // ones included, gives NFC-e.
    return v.TIPO_NF == u"NFE" || v.MODELO == u"55" ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
}

} // namespace

bool TDocumentoFiscal::CodigoDenegacao(const QString& ACodigo)
{
    return TSituacaoVenda::CodigoDenegacao(ACodigo);
}

TDocumentoFiscal::TEstado TDocumentoFiscal::Estado(const TLeitura& v)
{
    // The sale's situation answers (TSituacaoVenda), whatever a column besides says: a denied
    // number is no document, a draft or a sale open at a counter has none yet.
    TSituacaoVenda::TLeitura l;
    // NUMERO_NOTAFISCAL, MODELO, NFE_SITUACAOSEFAZ and NFE_CHAVEACESSO are not copied, so they
    // cannot change the state.
    l.Existe = v.Existe;
    l.TIPO_NF = v.TIPO_NF;
    l.STATUS = v.STATUS;
    l.OPERACAO = v.OPERACAO;
    l.NFE_TRANSMITIDO = v.NFE_TRANSMITIDO;
    l.NFE_SITUACAOCODIGO = v.NFE_SITUACAOCODIGO;
    l.NFE_PROTOCOLOUSO = v.NFE_PROTOCOLOUSO;
    l.NFE_PROTOCOLO_DENEGACAO = v.NFE_PROTOCOLO_DENEGACAO;
    switch (TSituacaoVenda::Respostas(l).Documento) {
    case TSituacaoVenda::TDocumento::Autorizado:
        return TEstado::Autorizado;
    case TSituacaoVenda::TDocumento::Contingencia:
        return TEstado::Contingencia;
    case TSituacaoVenda::TDocumento::Denegado:
        return TEstado::Denegado;
    case TSituacaoVenda::TDocumento::Cancelado:
        return TEstado::Cancelado;
    case TSituacaoVenda::TDocumento::Nenhum:
        break;
    }
    return TEstado::SemDocumento;
}

QString TDocumentoFiscal::MotivoSemDocumento(const TLeitura& v)
{
    // Code and text are joined with " - " only when both are present: "110" and "Uso Denegado"
    // give "110 - Uso Denegado". With one missing, the other stands alone.
    const QString situacao = v.NFE_SITUACAOCODIGO.isEmpty() || v.NFE_SITUACAOSEFAZ.isEmpty()
        ? v.NFE_SITUACAOCODIGO + v.NFE_SITUACAOSEFAZ
        : v.NFE_SITUACAOCODIGO + QStringLiteral(" - ") + v.NFE_SITUACAOSEFAZ;
    switch (Estado(v)) {
    case TEstado::Autorizado:
    case TEstado::Contingencia:
    case TEstado::Cancelado:
        return {};
    case TEstado::Denegado:
        // With no situation columns at all, the denial text falls back to "uso denegado".
        return QStringLiteral("A %1 %2 foi denegada pela SEFAZ (%3): o uso foi negado e ela não pode ser impressa nem "
                              "enviada por e-mail como documento fiscal.")
            .arg(Nome(v))
            .arg(v.NUMERO_NOTAFISCAL)
            .arg(situacao.isEmpty() ? QStringLiteral("uso denegado") : situacao);
    case TEstado::SemDocumento:
        break;
    }
    // Only the authority's text is shown here, not the code; an empty one reads "sem protocolo de
    // autorização".
    return QStringLiteral("A %1 %2 não foi autorizada pela SEFAZ (%3): ela não pode ser impressa nem enviada por "
                          "e-mail como documento fiscal.")
        .arg(Nome(v))
        .arg(v.NUMERO_NOTAFISCAL)
        .arg(v.NFE_SITUACAOSEFAZ.isEmpty() ? QStringLiteral("sem protocolo de autorização") : v.NFE_SITUACAOSEFAZ);
}

TDocumentoFiscal::TLeitura TDocumentoFiscal::Ler(Connection& AConexao, int AVenda)
{
    Query q(AConexao, QStringLiteral("SELECT NUMERO_NOTAFISCAL, TIPO_NF, MODELO, STATUS, OPERACAO, NFE_SITUACAOCODIGO, "
                                     "NFE_SITUACAOSEFAZ, NFE_PROTOCOLOUSO, NFE_CHAVEACESSO, NFE_TRANSMITIDO, "
                                     "NFE_PROTOCOLO_DENEGACAO "
                                     "FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    TLeitura l;
    // With no row, Existe stays false and every field keeps its default; Estado passes that on to
    // TSituacaoVenda.
    if (q.isEmpty())
        return l;
    // Indexes follow the SELECT's column order. Every text column is trimmed, so stored blanks
    // don't stop comparisons such as TIPO_NF == "NFE".
    const auto t = [&q](int i) { return q.field(i).asString().trimmed(); };
    l.Existe = true;
    l.NUMERO_NOTAFISCAL = q.field(0).asInteger();
    l.TIPO_NF = t(1);
    l.MODELO = t(2);
    l.STATUS = t(3);
    l.OPERACAO = t(4);
    l.NFE_SITUACAOCODIGO = t(5);
    l.NFE_SITUACAOSEFAZ = t(6);
    l.NFE_PROTOCOLOUSO = t(7);
    l.NFE_CHAVEACESSO = t(8);
    l.NFE_TRANSMITIDO = t(9);
    l.NFE_PROTOCOLO_DENEGACAO = t(10);
    return l;
}
