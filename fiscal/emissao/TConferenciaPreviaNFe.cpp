#include "fiscal/emissao/TConferenciaPreviaNFe.h"

#include <QList>
#include <QStringList>

#include "catalogue/produtos/TDadosFiscaisProduto.h"
#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/CFOPNFe.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "fiscal/emissao/RegrasLocaisDFe.h"
#include "fiscal/emissao/TEstadoNFe.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

namespace {

const TDadosEmpresa& Empresa()
{
    return SessaoEmpresa->DadosEmpresa();
}

// The sale's columns the checks read.
struct TCabecalho
{
    int ID_CLIENTE = 0;
    int NUMERO_NOTAFISCAL = 0;
    QString OPERACAO;
    QString FINALIDADE;
};

TCabecalho LerCabecalho(Connection& AConexao, int AVenda)
{
    Query q(AConexao, QStringLiteral("SELECT ID_CLIENTE, NUMERO_NOTAFISCAL, OPERACAO, FINALIDADE FROM VENDAS WHERE "
                                     "CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    TCabecalho c;
    c.ID_CLIENTE = q.field(0).asInteger();
    c.NUMERO_NOTAFISCAL = q.field(1).asInteger();
    c.OPERACAO = q.field(2).asString().trimmed().toUpper();
    c.FINALIDADE = q.field(3).asString().trimmed();
    return c;
}

// One item's CFOP that does not fit, and the one offered in its place (0: none).
struct TCFOPItem
{
    int ITEM = 0;
    QString DESCRICAO;
    int CFOP = 0;
    QString Motivo;
    int Proposta = 0;
};

} // namespace

TConferenciaPreviaNFe::TConferenciaPreviaNFe(TdmConexao& AConexao, TdmNFe& AModulo, int AVenda)
    : FConexao(AConexao), FModulo(AModulo), FVenda(AVenda)
{
}

TConferenciaPreviaNFe::TResultado TConferenciaPreviaNFe::Conferir()
{
    const auto recusar = [](const QString& AMotivo) {
        TSistemaMensagens::Atencao(AMotivo + QStringLiteral("\r\nNada foi numerado nem enviado à SEFAZ. Corrija e "
                                                           "transmita de novo por \"F3 | Transmitir\"."),
                                   QStringLiteral("NF-e não transmitida"));
        return TResultado::Recusada;
    };
    if (const QString r = RecusaProdutos(); !r.isEmpty())
        return recusar(r);
    if (const QString r = RecusaDestinatario(); !r.isEmpty())
        return recusar(r);
    if (const QString r = RecusaCFOP(true); !r.isEmpty())
        return recusar(r);
    if (const QString r = TParcelasNFe(FConexao.DBConexao).RecusaEnvioAPrazo(FVenda); !r.isEmpty()) {
        TSistemaMensagens::Atencao(r, QStringLiteral("Parcelas a prazo"));
        return TResultado::Pagamento;
    }
    if (const QString r = RecusaDocumento(); !r.isEmpty())
        return recusar(r);
    return TResultado::Passou;
}

QString TConferenciaPreviaNFe::RecusaProdutos()
{
    return TDadosFiscaisProduto::FalhaDaVenda(FConexao.DBConexao, FVenda, 55, Empresa().REGIME_TRIB, false);
}

QString TConferenciaPreviaNFe::RecusaDestinatario()
{
    const TCabecalho venda = LerCabecalho(FConexao.DBConexao, FVenda);
    if (venda.ID_CLIENTE <= 0)
        return {};
    // The indicator as the document declares it (GeracaoDFe::ContribuinteICMS).
    const QString ie = TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("INSC_ESTADUAL"));
    if (GeracaoDFe::ContribuinteICMS(TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("CONTRIBUINTE_ICMS")),
                                     ie) != 1
        || !GeracaoDFe::Digitos(ie).isEmpty())
        return {};
    return QStringLiteral("O cliente \"%1\" está marcado como contribuinte do ICMS e está sem inscrição estadual: a "
                          "SEFAZ recusa a NF-e assim.\r\nNo cadastro do cliente, informe a Inscrição Estadual, ou "
                          "marque-o como isento (2) ou não contribuinte (9) no campo \"Contribuinte ICMS\".")
        .arg(TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("NOME")).trimmed());
}

QString TConferenciaPreviaNFe::RecusaCFOP(bool APerguntar)
{
    const TCabecalho venda = LerCabecalho(FConexao.DBConexao, FVenda);
    const bool entrada = venda.OPERACAO == u"ENTRADA";
    const bool devolucao = venda.FINALIDADE == u"3";
    const CFOPNFe::TDestino destino = CFOPNFe::Destino(
        Empresa().END_UF, TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("END_UF")));
    QList<TCFOPItem> erradas;
    {
        Query q(FConexao.DBConexao, QStringLiteral("SELECT ITEM, DESCRICAO, CFOP FROM VENDAS_ITENS WHERE CODIGO = :CODIGO "
                                                   "ORDER BY ITEM"));
        q.param(QStringLiteral("CODIGO")).setInteger(FVenda);
        for (q.open(); !q.eof(); q.next()) {
            TCFOPItem i;
            i.ITEM = q.field(0).asInteger();
            i.DESCRICAO = q.field(1).asString().trimmed();
            i.CFOP = q.field(2).asInteger();
            i.Motivo = CFOPNFe::Recusa(i.CFOP, entrada, destino, devolucao);
            if (!i.Motivo.isEmpty())
                erradas << i;
        }
    }
    if (erradas.isEmpty())
        return {};
    // The code offered, where the CFOP table knows it.
    bool todasComProposta = true;
    for (TCFOPItem& i : erradas) {
        i.Proposta = CFOPNFe::Proposta(i.CFOP, entrada, destino, devolucao);
        if (i.Proposta > 0) {
            Query q(FConexao.DBConexao, QStringLiteral("SELECT COUNT(*) FROM CAD_CFOP WHERE CODIGO = :CODIGO"));
            q.param(QStringLiteral("CODIGO")).setInteger(i.Proposta);
            q.open();
            if (q.field(0).asInteger() == 0)
                i.Proposta = 0;
        }
        todasComProposta = todasComProposta && i.Proposta > 0;
    }
    QStringList linhas;
    for (const TCFOPItem& i : erradas)
        linhas << QStringLiteral("item %1 (%2): %3").arg(i.ITEM).arg(i.DESCRICAO, i.Motivo)
                      + (i.Proposta > 0 ? QStringLiteral("; serve o %1").arg(i.Proposta) : QString());
    if (APerguntar && todasComProposta
        && TSistemaMensagens::Confirmar(QStringLiteral("Os CFOP destes itens não combinam com a NF-e:\r\n- ")
                                            + linhas.join(QStringLiteral("\r\n- "))
                                            + QStringLiteral("\r\n\r\nTrocar cada um pelo CFOP que serve?"),
                                        QStringLiteral("CFOP dos itens"))) {
        // Under the draft's lock, as every write of the wizard; the header names the first one.
        TransactionGuard guarda(FConexao.DBConexao);
        TEstadoNFe::TravarRascunho(FConexao.DBConexao, FVenda);
        Query item(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS_ITENS SET CFOP = :CFOP WHERE CODIGO = :CODIGO AND "
                                                      "ITEM = :ITEM AND CFOP = :ANTES"));
        for (const TCFOPItem& i : erradas) {
            item.param(QStringLiteral("CFOP")).setInteger(i.Proposta);
            item.param(QStringLiteral("CODIGO")).setInteger(FVenda);
            item.param(QStringLiteral("ITEM")).setInteger(i.ITEM);
            item.param(QStringLiteral("ANTES")).setInteger(i.CFOP);
            item.execute();
        }
        Query cabecalho(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET CFOP = :CFOP WHERE CODIGO = :CODIGO"));
        cabecalho.param(QStringLiteral("CFOP")).setInteger(erradas.first().Proposta);
        cabecalho.param(QStringLiteral("CODIGO")).setInteger(FVenda);
        cabecalho.execute();
        guarda.commit();
        return RecusaCFOP(false);
    }
    return QStringLiteral("Os CFOP destes itens não combinam com a NF-e:\r\n- ") + linhas.join(QStringLiteral("\r\n- "))
           + QStringLiteral("\r\nCorrija a coluna CFOP dos itens (página de itens do assistente).");
}

QString TConferenciaPreviaNFe::RecusaDocumento()
{
    const TCabecalho venda = LerCabecalho(FConexao.DBConexao, FVenda);
    TFisNFe& fis = FModulo.FisNFe1();
    try {
        FModulo.GerarNFe(FVenda, venda.OPERACAO);
    } catch (const EGeracaoAbortada&) {
        fis.NotasFiscais().Clear();
        return QStringLiteral("A NF-e não pôde ser gerada (veja o aviso anterior).");
    } catch (const std::exception& e) {
        fis.NotasFiscais().Clear();
        return QStringLiteral("A NF-e não pôde ser gerada: ") + QString::fromUtf8(e.what());
    }
    // As the send will issue it: numbered (its own number, or the first one for a check), issued
    // and leaving now in the configured time zone, its instalments counted from today.
    NotaFiscal& nota = fis.NotasFiscais().Items(0);
    TNFe& nfe = nota.NFe();
    const TDateTime agora = AgoraNoFusoHorario(fis.Configuracoes().WebServices().TimeZoneConf(), Empresa().END_UF);
    const QDate hoje = agora.toDateTime().date();
    nfe.Ide.nNF = venda.NUMERO_NOTAFISCAL > 0 ? venda.NUMERO_NOTAFISCAL : 1;
    nfe.Ide.cNF = GeracaoDFe::CodigoNumericoChave(nfe.Ide.nNF);
    nfe.Ide.dEmi = agora;
    nfe.Ide.dSaiEnt = agora;
    const QMap<int, QDate> vencimentos = TParcelasNFe(FConexao.DBConexao).Vencimentos(FVenda, hoje);
    for (int i = 0; i < nfe.Cobr.Dup.Count(); ++i) {
        const int numero = nfe.Cobr.Dup[i].nDup.toInt();
        if (vencimentos.contains(numero))
            nfe.Cobr.Dup[i].dVenc = TDateTime::fromDate(vencimentos.value(numero));
    }
    QString recusa;
    try {
        (void)nota.GerarXML();
        recusa = RegrasLocaisDFe::Recusa(nota);
    } catch (const std::exception& e) {
        recusa = QStringLiteral("A NF-e não pôde ser gerada: ") + QString::fromUtf8(e.what());
    }
    fis.NotasFiscais().Clear();
    return recusa;
}
