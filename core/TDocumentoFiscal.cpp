#include "core/TDocumentoFiscal.h"

#include <initializer_list>

#include "platform/db/Query.h"

namespace {

bool Um(const QString& AValor, std::initializer_list<const char*> ALista)
{
    for (const char* v : ALista)
        if (AValor == QLatin1String(v))
            return true;
    return false;
}

// "NF-e" for the wizard's model 55, "NFC-e" for the counter's.
QString Nome(const TDocumentoFiscal::TLeitura& v)
{
    return v.TIPO_NF == u"NFE" || v.MODELO == u"55" ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
}

} // namespace

bool TDocumentoFiscal::CodigoDenegacao(const QString& ACodigo)
{
    return Um(ACodigo.trimmed(), {"110", "301", "302"});
}

TDocumentoFiscal::TEstado TDocumentoFiscal::Estado(const TLeitura& v)
{
    const QString& c = v.NFE_SITUACAOCODIGO;
    // The denial first: whatever a column besides says, a denied number is no document.
    if (CodigoDenegacao(c) || v.STATUS == u"DENEGADO")
        return TEstado::Denegado;
    const bool autorizado = !v.NFE_PROTOCOLOUSO.isEmpty() || Um(c, {"100", "150"});
    if (v.STATUS == u"CANCELADO" || v.OPERACAO == u"CANCELADO" || Um(c, {"3", "101", "135", "155"}))
        return autorizado || v.NFE_TRANSMITIDO == u"SIM" ? TEstado::Cancelado : TEstado::SemDocumento;
    if (autorizado)
        return TEstado::Autorizado;
    // Issued off-line: its state, or its key, whose emission form (35th digit) is not the normal '1'.
    const QString& chave = v.NFE_CHAVEACESSO;
    const bool chaveDeContingencia = chave.size() == 44 && chave.at(34).isDigit() && chave.at(34) != u'1';
    if (c == u"7" || v.STATUS == u"CONTIGENCIA" || v.NFE_TRANSMITIDO == u"OFFLINE" || chaveDeContingencia)
        return TEstado::Contingencia;
    return TEstado::SemDocumento;
}

QString TDocumentoFiscal::MotivoSemDocumento(const TLeitura& v)
{
    const QString situacao = v.NFE_SITUACAOCODIGO.isEmpty() || v.NFE_SITUACAOSEFAZ.isEmpty()
        ? v.NFE_SITUACAOCODIGO + v.NFE_SITUACAOSEFAZ
        : v.NFE_SITUACAOCODIGO + QStringLiteral(" - ") + v.NFE_SITUACAOSEFAZ;
    switch (Estado(v)) {
    case TEstado::Autorizado:
    case TEstado::Contingencia:
    case TEstado::Cancelado:
        return {};
    case TEstado::Denegado:
        return QStringLiteral("A %1 %2 foi denegada pela SEFAZ (%3): o uso foi negado e ela não pode ser impressa nem "
                              "enviada por e-mail como documento fiscal.")
            .arg(Nome(v))
            .arg(v.NUMERO_NOTAFISCAL)
            .arg(situacao.isEmpty() ? QStringLiteral("uso denegado") : situacao);
    case TEstado::SemDocumento:
        break;
    }
    return QStringLiteral("A %1 %2 não foi autorizada pela SEFAZ (%3): ela não pode ser impressa nem enviada por "
                          "e-mail como documento fiscal.")
        .arg(Nome(v))
        .arg(v.NUMERO_NOTAFISCAL)
        .arg(v.NFE_SITUACAOSEFAZ.isEmpty() ? QStringLiteral("sem protocolo de autorização") : v.NFE_SITUACAOSEFAZ);
}

TDocumentoFiscal::TLeitura TDocumentoFiscal::Ler(Connection& AConexao, int AVenda)
{
    Query q(AConexao, QStringLiteral("SELECT NUMERO_NOTAFISCAL, TIPO_NF, MODELO, STATUS, OPERACAO, NFE_SITUACAOCODIGO, "
                                     "NFE_SITUACAOSEFAZ, NFE_PROTOCOLOUSO, NFE_CHAVEACESSO, NFE_TRANSMITIDO "
                                     "FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    TLeitura l;
    if (q.isEmpty())
        return l;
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
    return l;
}
