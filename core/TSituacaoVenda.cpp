#include "core/TSituacaoVenda.h"

#include <initializer_list>

#include "nfe/transmission/TFisNFe.h"
#include "platform/db/Query.h"

namespace {

bool Um(const QString& AValor, std::initializer_list<const char*> ALista)
{
    for (const char* v : ALista)
        if (AValor == QLatin1String(v))
            return true;
    return false;
}

using S = TSituacaoVenda::TSituacao;
using D = TSituacaoVenda::TDocumento;

// The one table. Its lines are written into VENDAS_SITUACOES by upgrades 080, 083 and 086 with the
// same answers; a test compares them line by line.
//   situation, code, holds order, in force, document, transmissible, waits closing, waits register money, waits refund,
//   left force for good, description, takes payments, concluded at the counter, may be cancelled,
//   only a query's answer recorded (upgrade 100)
const QList<TSituacaoVenda::TRespostas> kTabela = {
    {S::Rascunho, "RASCUNHO", true, false, D::Nenhum, true, false, false, false, false, "NF-e em digitação", true, false, false},
    {S::Aberta, "ABERTA", true, false, D::Nenhum, false, false, false, false, false, "Venda aberta no balcão", true, true, false},
    {S::AguardandoSefaz, "AGUARDANDO_SEFAZ", true, false, D::Nenhum, true, false, false, false, false, "Aguardando a SEFAZ", false, false, false},
    {S::NFeAutorizadaAFechar, "NFE_AUTORIZADA_A_FECHAR", true, true, D::Autorizado, false, true, false, false, false, "NF-e autorizada, venda a concluir", false, false, true},
    {S::NFeContingenciaAFechar, "NFE_CONTINGENCIA_A_FECHAR", true, false, D::Contingencia, true, true, false, false, false, "NF-e em contingência, venda a concluir", false, false, false},
    {S::NFeFechada, "NFE_FECHADA", true, true, D::Autorizado, false, false, true, false, false, "NF-e autorizada e concluída", false, false, true},
    {S::NFeFechadaContingencia, "NFE_FECHADA_CONTINGENCIA", true, true, D::Contingencia, true, false, true, false, false, "NF-e em contingência concluída, a transmitir", false, false, false},
    {S::NFeFechadaSemProtocolo, "NFE_FECHADA_SEM_PROTOCOLO", true, true, D::Nenhum, false, false, true, false, false, "NF-e concluída sem protocolo", false, false, true},
    {S::NFCeAutorizada, "NFCE_AUTORIZADA", true, true, D::Autorizado, false, false, true, false, false, "NFC-e autorizada", false, false, true},
    {S::NFCeContingencia, "NFCE_CONTINGENCIA", true, true, D::Contingencia, true, false, true, false, false, "NFC-e off-line, a transmitir", false, false, false},
    {S::Faturada, "FATURADA", true, true, D::Nenhum, false, false, true, false, false, "Venda não fiscal concluída", false, false, true},
    {S::Denegada, "DENEGADA", false, false, D::Denegado, false, false, false, false, true, "Denegada", false, false, false},
    {S::DenegadaEstornoAguardando, "DENEGADA_ESTORNO_AGUARDANDO", false, false, D::Denegado, false, false, false, true, true, "Denegada, estorno aguardando caixa", false, false, false},
    {S::CanceladaAutorizada, "CANCELADA_AUTORIZADA", false, false, D::Cancelado, false, false, false, false, true, "Cancelada depois de autorizada", false, false, false},
    {S::Cancelada, "CANCELADA", false, false, D::Nenhum, false, false, false, false, true, "Cancelada", false, false, false},
    {S::CanceladaAutorizadaEstornoAguardando, "CANCELADA_AUTORIZADA_ESTORNO_AGUARDANDO", false, false, D::Cancelado, false, false, false, true, true, "Cancelada depois de autorizada, estorno aguardando caixa", false, false, false},
    {S::CanceladaEstornoAguardando, "CANCELADA_ESTORNO_AGUARDANDO", false, false, D::Nenhum, false, false, false, true, true, "Cancelada, estorno aguardando caixa", false, false, false},
    {S::Inutilizada, "INUTILIZADA", false, false, D::Nenhum, false, false, false, false, false, "Número inutilizado", false, false, false},
    {S::NFCeEnviadaSemResposta, "NFCE_ENVIADA_SEM_RESPOSTA", false, false, D::Nenhum, false, false, false, false, false, "NFC-e enviada sem resposta da SEFAZ", false, false, false, true},
    {S::Outra, "OUTRA", false, false, D::Nenhum, false, false, false, false, false, "Sem efeito", false, false, false},
};

} // namespace

bool TSituacaoVenda::CodigoDenegacao(const QString& ACodigo)
{
    return Um(ACodigo.trimmed(), {"110", "301", "302"});
}

bool TSituacaoVenda::CodigoCancelamento(const QString& ACodigo)
{
    const QString c = ACodigo.trimmed();
    if (c == u"3")
        return true;
    bool numero = false;
    const int codigo = c.toInt(&numero);
    return numero && c == QString::number(codigo) && TFisNFe::CstatCancelada(codigo);
}

// The same order of tests as VIEW_VENDAS_SITUACAO's CASE and FN_VENDA_SITUACAO (upgrades 083, 086, 100): the
// first that matches.
TSituacaoVenda::TSituacao TSituacaoVenda::Classificar(const TLeitura& v)
{
    const QString& c = v.NFE_SITUACAOCODIGO;
    const QString& s = v.STATUS;
    // The denial first: whatever a column besides says (an older version left some 'FECHADO'), a
    // denied number is no sale and no document.
    if (CodigoDenegacao(c) || s == u"DENEGADO" || !v.NFE_PROTOCOLO_DENEGACAO.isEmpty())
        return v.EstornoAguardando ? S::DenegadaEstornoAguardando : S::Denegada;
    const bool autorizada = Um(c, {"100", "150"}) || !v.NFE_PROTOCOLOUSO.isEmpty();
    // A cancellation the authority registered is recorded first; its refund (and, after a failure,
    // its stock, titles and order) follows and may wait for a register.
    if (s == u"CANCELADO" || v.OPERACAO == u"CANCELADO" || CodigoCancelamento(c)) {
        if (autorizada || v.NFE_TRANSMITIDO == u"SIM")
            return v.EstornoAguardando ? S::CanceladaAutorizadaEstornoAguardando : S::CanceladaAutorizada;
        return v.EstornoAguardando ? S::CanceladaEstornoAguardando : S::Cancelada;
    }
    if (s == u"FATURADO" && v.NFE_TRANSMITIDO == u"NAO")
        return S::Faturada;
    if (s == u"AGUARDANDO_SEFAZ")
        return S::AguardandoSefaz;
    if (v.TIPO_NF == u"NFE") {
        if (s == u"FECHADO")
            return autorizada ? S::NFeFechada : c == u"7" ? S::NFeFechadaContingencia : S::NFeFechadaSemProtocolo;
        if (autorizada || s == u"TRANSMITIDO")
            return S::NFeAutorizadaAFechar;
        if (c == u"7" || s == u"CONTIGENCIA")
            return S::NFeContingenciaAFechar;
        if (c == u"5")
            return S::Inutilizada;
        // 'ABERTO', a reopening older versions marked 'NAO', and the empty or NULL status of older
        // drafts: the draft it is.
        if (Um(s, {"", "ABERTO", "NAO"}))
            return S::Rascunho;
        return S::Outra;
    }
    if (s == u"TRANSMITIDO" && v.NFE_TRANSMITIDO == u"SIM")
        return S::NFCeAutorizada;
    if (s == u"CONTIGENCIA" && v.NFE_TRANSMITIDO == u"OFFLINE")
        return S::NFCeContingencia;
    if (c == u"I")
        return S::Inutilizada;
    // The previous version's "Reenviar Todas" marked what it sent so and kept no answer: the
    // authority may hold it authorised or denied.
    if (s == u"NAO" && v.NFE_TRANSMITIDO == u"OFFLINE")
        return S::NFCeEnviadaSemResposta;
    if (s == u"ABERTO")
        return S::Aberta;
    return S::Outra;
}

const TSituacaoVenda::TRespostas& TSituacaoVenda::Respostas(TSituacao ASituacao)
{
    return kTabela.at(static_cast<int>(ASituacao));
}

const QList<TSituacaoVenda::TRespostas>& TSituacaoVenda::Tabela() { return kTabela; }

const TSituacaoVenda::TRespostas* TSituacaoVenda::PorCodigo(const QString& ACodigo)
{
    for (const TRespostas& r : kTabela)
        if (ACodigo.trimmed() == QLatin1String(r.Codigo))
            return &r;
    return nullptr;
}

TSituacaoVenda::TLeitura TSituacaoVenda::Ler(Connection& AConexao, int AVenda)
{
    Query q(AConexao, QStringLiteral("SELECT TIPO_NF, STATUS, OPERACAO, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, "
                                     "NFE_PROTOCOLOUSO, NFE_PROTOCOLO_DENEGACAO, IIF(EXISTS (SELECT 1 FROM "
                                     "ESTORNOS_AGUARDANDO_CAIXA E WHERE E.ID_VENDA = V.CODIGO), 1, 0) "
                                     "FROM VENDAS V WHERE V.CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    TLeitura l;
    if (q.isEmpty())
        return l;
    const auto t = [&q](int i) { return q.field(i).asString().trimmed(); };
    l.Existe = true;
    l.TIPO_NF = t(0);
    l.STATUS = t(1);
    l.OPERACAO = t(2);
    l.NFE_TRANSMITIDO = t(3);
    l.NFE_SITUACAOCODIGO = t(4);
    l.NFE_PROTOCOLOUSO = t(5);
    l.NFE_PROTOCOLO_DENEGACAO = t(6);
    l.EstornoAguardando = q.field(7).asInteger() == 1;
    return l;
}

QString TSituacaoVenda::CondicaoSql(const QString& AAlias, const char* ACampo)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S_%2 WHERE S_%2.CODIGO = %1.CODIGO AND S_%2.%2 = "
                          "'SIM')")
        .arg(AAlias, QLatin1String(ACampo));
}
