#include "fiscal/manutencao/TResolucaoVendaNFCe.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoUsuario.h"
#include "core/TSituacaoVenda.h"
#include "core/TVezVenda.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/manutencao/TDialogosNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "pos/venda/TCancelamentoRegistrado.h"
#include "pos/venda/TDenegacaoRegistrada.h"
#include "pos/venda/TExclusaoVenda.h"
#include "pos/venda/TTravaVenda.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/caixa/TOrdemTravas.h"

namespace {

namespace V = VocabularioVenda;
using S = TSituacaoNFCe::TSituacao;

QString texto(const char* AUtf8) { return QString::fromUtf8(AUtf8); }

const QString TituloNFCe = QStringLiteral("NFC-e da venda");

int usuario() { return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0; }

// The wait box of the query, closed whatever happens.
struct TEsperaConsulta
{
    explicit TEsperaConsulta(int ANumero)
    {
        TSistemaMensagens::MsgEsperar(QStringLiteral("Processando NFC-e"),
                                      QStringLiteral("Consultando na SEFAZ a NFC-e nº %1...").arg(ANumero), true);
    }
    ~TEsperaConsulta() { TSistemaMensagens::MsgEsperar(QString(), QString(), false); }
    TEsperaConsulta(const TEsperaConsulta&) = delete;
    TEsperaConsulta& operator=(const TEsperaConsulta&) = delete;
};

} // namespace

// The columns of the row that decide.
struct TResolucaoVendaNFCe::TVenda
{
    QString Arquivo;
    QString Chave;
    QString Codigo;
    QString Motivo;
    QString Status;
    int Numero = 0;

    // A key issued off-line (emission form 9 at position 35).
    static bool Offline(const QString& AChave) { return AChave.size() == 44 && AChave.at(34) == u'9'; }

    static TVenda Ler(int AIDVenda)
    {
        Query q(ConexaoDoPrograma(), QStringLiteral("SELECT NFE_ARQUIVO, NFE_CHAVEACESSO, NFE_SITUACAOCODIGO, "
                                                    "NFE_SITUACAOSEFAZ, STATUS, NUMERO_NOTAFISCAL FROM VENDAS "
                                                    "WHERE CODIGO = :V"));
        q.param(QStringLiteral("V")).setInteger(AIDVenda);
        q.open();
        if (q.eof())
            throw InvalidOperationError(QStringLiteral("Venda %1 não encontrada.").arg(AIDVenda));
        const auto t = [&q](const char* c) { return q.field(QString::fromLatin1(c)).asString().trimmed(); };
        return {t("NFE_ARQUIVO"), t("NFE_CHAVEACESSO"), t("NFE_SITUACAOCODIGO"), t("NFE_SITUACAOSEFAZ"),
                t("STATUS"), q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger()};
    }
};

TResolucaoVendaNFCe::TResolucaoVendaNFCe(TFisNFe& AMotor, std::function<void(TFisNFe&)> APreparar)
    : FMotor(AMotor), FPreparar(std::move(APreparar))
{
}

bool TResolucaoVendaNFCe::Carregar(const QString& AArquivo)
{
    TNotasFiscais& notas = FMotor.NotasFiscais();
    notas.Clear();
    if (AArquivo.isEmpty() || !QFileInfo(AArquivo).isFile())
        return false;
    try {
        if (!notas.LoadFromFile(AArquivo) || notas.Count() != 1) {
            notas.Clear();
            return false;
        }
    } catch (const std::exception&) {
        // An unreadable file: the key alone is asked about.
        notas.Clear();
        return false;
    }
    notas.Items(0).setNomeArq(AArquivo);
    if (FPreparar)
        FPreparar(FMotor);
    return true;
}

TResolucaoVendaNFCe::TDesfecho TResolucaoVendaNFCe::Resolver(int AIDVenda)
{
    // A list or terminal that held the row meanwhile is waited for; the row is then read again
    // as it left it.
    TDesfecho desfecho = TDesfecho::Aguardando;
    (void)retryOnConflict(ConexaoDoPrograma(), [&] {
        desfecho = ResolverTravada(AIDVenda);
        return true;
    });
    return desfecho;
}

TResolucaoVendaNFCe::TDesfecho TResolucaoVendaNFCe::ResolverTravada(int AIDVenda)
{
    // The sale's turn with the authority, never its row, is held while the authority is asked: a
    // list or terminal acting on the sale meanwhile is told at once that it is being settled, and
    // every other reader goes on. The row is read as it is now, and locked only for the outcome's
    // short write below, where it is read again.
    Connection& conexao = ConexaoDoPrograma();
    TVezVenda vez(conexao, AIDVenda, TVezVenda::TerminalAtual(), TVezVenda::TAcao::Resolucao);
    const TVenda venda = TVenda::Ler(AIDVenda);
    if (venda.Status != texto(V::Status::ABERTO) && venda.Status != texto(V::Status::AGUARDANDO_SEFAZ))
        throw InvalidOperationError(TTravaVenda::MensagemMudou(AIDVenda));
    Checkpoint::reach(QString::fromLatin1(PassoTravada));
    FNumero = venda.Numero;
    TProtocolo protocolo;
    protocolo.Arquivo = venda.Arquivo;
    protocolo.Chave = venda.Chave;
    bool carregado = Carregar(venda.Arquivo);
    if (carregado)
        protocolo.Chave = FMotor.NotasFiscais().Items(0).NumID();
    FChave = protocolo.Chave;
    TConversaSefaz::TConsulta consulta = TConversaSefaz::Consultar(FMotor, protocolo.Chave);
    FResposta = consulta.Resposta;

    // An off-line document the authority does not know: its on-line attempt, made first with the
    // same number, may be what it holds (asked about by the key it follows from when its file is
    // not on this computer).
    if (FResposta.Situacao == S::Desconhecida && TVenda::Offline(protocolo.Chave)) {
        const TConversaSefaz::TConsultaGemea outra =
            TConversaSefaz::ConsultarGemea(FMotor, protocolo.Chave, venda.Arquivo, FPreparar);
        const TSituacaoNFCe::TGemea& gemea = outra.Gemea;
        if (gemea.Resposta.Situacao != S::Desconhecida) {
            FResposta = gemea.Resposta;
            consulta = outra.Consulta;
            protocolo.Arquivo = gemea.Arquivo;
            protocolo.Chave = gemea.Chave;
            FChave = gemea.Chave;
        }
    }
    // A denial the authority gave before stands: a denied number stays denied.
    if ((FResposta.Situacao == S::SemResposta || FResposta.Situacao == S::Indefinida)
        && TSituacaoNFCe::Denegacao(venda.Codigo.toInt())) {
        FResposta = {S::Denegada, venda.Codigo.toInt(), venda.Motivo};
    }

    TDesfecho desfecho = TDesfecho::Aguardando;
    switch (FResposta.Situacao) {
    case S::Desconhecida:
        return TDesfecho::Excluir;
    case S::Autorizada: {
        desfecho = TDesfecho::Autorizada;
        protocolo.cStat = FResposta.cStat;
        protocolo.nProt = consulta.ProtocoloAutorizacao;
        protocolo.xMotivo = FResposta.xMotivo;
        // The nfeProc takes the signed document's place, under its name.
        if (FMotor.NotasFiscais().Count() == 1) {
            NotaFiscal& nota = FMotor.NotasFiscais().Items(0);
            nota.GravarXML(QFileInfo(protocolo.Arquivo).fileName(), QFileInfo(protocolo.Arquivo).absolutePath());
            protocolo.nProt = nota.NFe().procNFe.nProt.isEmpty() ? protocolo.nProt : nota.NFe().procNFe.nProt;
            protocolo.xMotivo = nota.NFe().procNFe.xMotivo.isEmpty() ? protocolo.xMotivo : nota.NFe().procNFe.xMotivo;
        }
        break;
    }
    case S::Denegada:
        desfecho = TDesfecho::Denegada;
        protocolo.nProt = consulta.ProtocoloDenegacao;
        break;
    case S::SemResposta:
    case S::Indefinida:
        // Already waiting: nothing changes until the authority answers.
        if (venda.Status == QLatin1String(V::Status::AGUARDANDO_SEFAZ))
            return TDesfecho::Aguardando;
        break;
    }
    // A denial is recorded alone, then finished in a step of its own (Denegar).
    FFalhaDenegacao.clear();
    FDenegacaoNaoGravada.clear();
    FProtocoloDenegacao.clear();
    if (desfecho == TDesfecho::Denegada) {
        FProtocoloDenegacao = protocolo.nProt;
        try {
            FFalhaDenegacao = Denegar(conexao, AIDVenda, venda.Status, FResposta, protocolo.nProt);
        } catch (const DbError& e) {
            // A row another terminal held: asked again once it lets go (Resolver).
            if (e.isLockConflict())
                throw;
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Denegação da venda %1").arg(AIDVenda));
            FDenegacaoNaoGravada = TClassificacaoErro::Mensagem(e);
        } catch (const std::exception& e) {
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Denegação da venda %1").arg(AIDVenda));
            FDenegacaoNaoGravada = TClassificacaoErro::Mensagem(e);
        }
        return desfecho;
    }
    // The outcome in one short transaction that locks the row in the state it was settled from
    // (read again: a row changed meanwhile is told, nothing written). A lock another terminal
    // holds is waited for once (Resolver asks again).
    TransactionGuard guarda(dmConexao->FDTransacao);
    TTravaVenda::Exigir(conexao, AIDVenda, {venda.Status});
    Gravar(AIDVenda, venda.Status, desfecho, protocolo);
    guarda.commit();
    return desfecho;
}

void TResolucaoVendaNFCe::Gravar(int AIDVenda, const QString& AStatus, TDesfecho ADesfecho, const TProtocolo& AProtocolo)
{
    Connection& conexao = ConexaoDoPrograma();
    // The cashier gave the sale up: no payment of it is posted. Discarded while the row still
    // holds the state it is settled from (under its lock), before the outcome: a sale out of that
    // state takes no payment row in or out.
    if (ADesfecho == TDesfecho::Autorizada || ADesfecho == TDesfecho::Aguardando)
        TRecebiveisVenda(*dmConexao).DescartarNaResolucao(AIDVenda);
    switch (ADesfecho) {
    case TDesfecho::Autorizada:
        GravarAutorizada(conexao, AIDVenda, AStatus, AProtocolo, FOperacao);
        // In force now: its order is billed.
        (void)TPedidoDaVenda::Faturar(conexao, AIDVenda);
        break;
    case TDesfecho::Denegada:
        // Recorded by ResolverTravada, alone.
        return;
    case TDesfecho::Aguardando: {
        TTransicaoVenda::TEscrita aguardando;
        aguardando.Operacao = FOperacao;
        aguardando.Colunas = {{QStringLiteral("STATUS"), texto(V::Status::AGUARDANDO_SEFAZ), {}}};
        aguardando.Condicao = QStringLiteral("STATUS = :VISTO");
        aguardando.Parametros = {{QStringLiteral("VISTO"), AStatus}};
        if (!TTransicaoVenda::Escrever(conexao, AIDVenda, aguardando))
            throw InvalidOperationError(TTravaVenda::MensagemMudou(AIDVenda));
        break;
    }
    case TDesfecho::Excluir:
        return;
    }
    Checkpoint::reach(QString::fromLatin1(PassoVenda));
    Checkpoint::reach(QString::fromLatin1(PassoEstoque));
    Checkpoint::reach(QString::fromLatin1(PassoPagamentos));
}

void TResolucaoVendaNFCe::GravarAutorizada(Connection& AConexao, int AIDVenda, const QString& AStatus,
                                           const TProtocolo& AProtocolo, TTransicaoVenda::TOperacao AOperacao)
{
    // Written only once the outcome is known, as the cash book and statements count an
    // authorised sale, and only over the state it was decided from, by an operation the sale's
    // situation lets move it there.
    TTransicaoVenda::TEscrita escrita;
    escrita.Operacao = AOperacao;
    escrita.Colunas = {{QStringLiteral("NFE_ARQUIVO"), AProtocolo.Arquivo, {}},
                       {QStringLiteral("NFE_CHAVEACESSO"), AProtocolo.Chave, {}},
                       {QStringLiteral("NFE_SITUACAOCODIGO"), QString::number(AProtocolo.cStat), {}},
                       {QStringLiteral("NFE_PROTOCOLOUSO"), AProtocolo.nProt, {}},
                       {QStringLiteral("NFE_RECIBO"), AProtocolo.nProt, {}},
                       {QStringLiteral("NFE_SITUACAOSEFAZ"), AProtocolo.xMotivo.left(255), {}},
                       {QStringLiteral("NFE_TRANSMITIDO"), texto(V::Sim), {}},
                       {QStringLiteral("NFE_VALIDADO"), texto(V::Sim), {}},
                       {QStringLiteral("STATUS"), texto(V::Status::TRANSMITIDO), {}}};
    escrita.Condicao = QStringLiteral("STATUS = :VISTO");
    escrita.Parametros = {{QStringLiteral("VISTO"), AStatus}};
    if (!TTransicaoVenda::Escrever(AConexao, AIDVenda, escrita))
        throw InvalidOperationError(TTravaVenda::MensagemMudou(AIDVenda));
}

QString TResolucaoVendaNFCe::Denegar(Connection& AConexao, int AIDVenda, const QString& AStatus,
                                     const TSituacaoNFCe::TResposta& AResposta, const QString& AProtocolo,
                                     const QString& AOrigem)
{
    // A denial is recorded once: a row denied already keeps its marks and its one refund.
    if (AStatus == texto(V::Status::DENEGADO))
        return {};
    // What the authority holds, first and alone; the rest waits for the step below.
    TDenegacaoRegistrada::Registrar(AConexao, AIDVenda, AStatus, AResposta.cStat, AResposta.xMotivo, AProtocolo);
    try {
        (void)TCancelamentoRegistrado::Concluir(AIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Estoque, pedido e títulos da venda denegada %1").arg(AIDVenda));
        return TDenegacaoRegistrada::TextoAguardando(AIDVenda, AProtocolo, TClassificacaoErro::Mensagem(e),
                                                     AOrigem == QLatin1String("NFE"));
    }
    return {};
}

QString TResolucaoVendaNFCe::EstornarDenegada(int AIDVenda, bool ANFe)
{
    Checkpoint::reach(QString::fromLatin1(PassoDenegada));
    QString falha;
    Currency dinheiro;
    try {
        // Handed back only into the register the user chooses, asked as "Lançar no Caixa" asks,
        // now that the denial committed and nothing is locked: otherwise the refund waits.
        switch (TVendasAguardandoCaixa(*dmConexao)
                    .OferecerEstorno(AIDVenda, ANFe ? QStringLiteral("NF-e denegada") : QStringLiteral("NFC-e denegada"))) {
        case TVendasAguardandoCaixa::TResultado::Lancada:
        case TVendasAguardandoCaixa::TResultado::JaLancada:
        case TVendasAguardandoCaixa::TResultado::Inexistente:
            return {};
        default:
            break;
        }
        dinheiro = TCancelamentoFinanceiroVenda::EstornoEmDinheiro(AIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Estorno da venda denegada %1").arg(AIDVenda));
        falha = TClassificacaoErro::Mensagem(e);
    }
    QString aviso = QStringLiteral("A denegação da venda %1 foi registrada, mas o estorno do seu pagamento aguarda caixa")
                        .arg(AIDVenda);
    aviso += !falha.isEmpty() ? QStringLiteral(" (%1).").arg(falha)
        : dinheiro > Currency()
        ? QStringLiteral(": R$ %1 em dinheiro, recebidos num caixa já fechado, voltam de um caixa aberto.")
              .arg(FormatFloat(u"#,##0.00", dinheiro))
        : QStringLiteral(": nenhum caixa recebeu o estorno.");
    aviso += ANFe ? QStringLiteral("\r\nO estorno é lançado na próxima abertura do seu caixa, ou por \"Lançar no Caixa | "
                                   "F10\" na aba \"Denegada\" da lista de NF-e, com um caixa aberto.")
                  : QStringLiteral("\r\nO estorno é lançado na próxima abertura do seu caixa, ou por \"F9 | Lançar no "
                                   "Caixa\" na aba \"Aguardando Caixa\" da janela \"Manutenção NFC-e\", com um caixa aberto.");
    return aviso;
}

QString TResolucaoVendaNFCe::TextoDenegacaoNaoGravada(const QString& ATecla) const
{
    return QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2%3), mas a denegação não foi gravada nesta venda: "
                          "%4\r\n%5")
        .arg(QString::number(FNumero), TSituacaoNFCe::Texto(FResposta),
             FProtocoloDenegacao.isEmpty() ? QString() : QStringLiteral(", protocolo %1").arg(FProtocoloDenegacao),
             FDenegacaoNaoGravada, ATecla);
}

TDestinoVendaComNFCe TResolucaoVendaNFCe::NoBalcao(int AIDVenda)
{
    TDesfecho desfecho = TDesfecho::Aguardando;
    // What the customer paid, named to be handed back when the sale ends denied.
    QStringList recebidos;
    try {
        recebidos = TRecebiveisVenda(*dmConexao).PagamentosGravados(AIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Pagamentos da venda %1").arg(AIDVenda));
    }
    try {
        const TEsperaConsulta espera(TVenda::Ler(AIDVenda).Numero);
        desfecho = Resolver(AIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Situação da NFC-e da venda %1").arg(AIDVenda));
        TSistemaMensagens::Erro(QStringLiteral("Não foi possível resolver a NFC-e da venda: ") +
                                    TClassificacaoErro::Mensagem(e) + QStringLiteral("\rA venda não foi excluída."),
                                TituloNFCe);
        return TDestinoVendaComNFCe::Retida;
    }
    const QString numero = QString::number(FNumero);
    switch (desfecho) {
    case TDesfecho::Excluir:
        return TDestinoVendaComNFCe::Excluir;
    case TDesfecho::Denegada:
        if (!FDenegacaoNaoGravada.isEmpty()) {
            TSistemaMensagens::Erro(TextoDenegacaoNaoGravada(QStringLiteral("A venda continua aberta neste caixa: \"F6 - "
                                                                            "Cancelar Venda\" nesta venda consulta a "
                                                                            "SEFAZ de novo e grava a denegação.")),
                                    TituloNFCe);
            return TDestinoVendaComNFCe::Retida;
        }
        if (!FFalhaDenegacao.isEmpty()) {
            // What the customer paid is named even when the rest of the denial waits.
            TSistemaMensagens::Atencao(FFalhaDenegacao + TRecebiveisVenda::TextoPagamentosDescartados(recebidos),
                                       TituloNFCe);
            return TDestinoVendaComNFCe::Mantida;
        }
        TSistemaMensagens::Informar(QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2).\rA venda foi mantida "
                                                   "como denegada em \"Manutenção NFC-e\": os produtos voltaram ao "
                                                   "estoque e o número não será inutilizado.")
                                            .arg(numero, TSituacaoNFCe::Texto(FResposta)) +
                                        TRecebiveisVenda::TextoPagamentosDescartados(recebidos),
                                    TituloNFCe);
        return TDestinoVendaComNFCe::Mantida;
    case TDesfecho::Aguardando:
        TSistemaMensagens::Atencao(QStringLiteral("Não foi possível saber se a SEFAZ recebeu a NFC-e nº %1 (%2).\rA "
                                                  "venda e o documento foram guardados em \"Manutenção NFC-e\" "
                                                  "(Transmitir ou Recuperar consulta a SEFAZ de novo); nenhum número "
                                                  "foi inutilizado. O caixa está livre para vender.")
                                       .arg(numero, TSituacaoNFCe::Texto(FResposta)),
                                   TituloNFCe);
        return TDestinoVendaComNFCe::Mantida;
    case TDesfecho::Autorizada:
        break;
    }
    bool cancelada = false;
    // The authority registered the cancellation and its record here failed: told once, by the
    // list's message (the key that records it); the NFC-e is not "still authorised".
    bool registradaNaSefaz = false;
    if (TSistemaMensagens::Confirmar(QStringLiteral("A NFC-e nº %1 desta venda já está autorizada pela SEFAZ (chave %2) "
                                                    "e a venda não foi excluída.\rDeseja cancelar a NFC-e agora?")
                                         .arg(numero, FChave),
                                     TituloNFCe)) {
        try {
            const std::optional<TVendaNFCe> venda = TVendaNFCe::Ler(AIDVenda);
            if (!dmNFe || !venda)
                throw InvalidOperationError(QStringLiteral("Cancelamento de NFC-e não disponível."));
            dmNFe->SetCertificados();
            TOperacoesNFCe operacoes(*dmNFe, TListaNFCe::Caixa);
            InstalarDialogosNFCe(operacoes, QApplication::activeWindow(), texto(V::TipoNF::NFCE));
            // The cashier sees the outcome in the list's message; the situation window is the
            // lists' own.
            operacoes.MostrarSituacao = nullptr;
            cancelada = operacoes.Cancelar(*venda);
            registradaNaSefaz = operacoes.CancelamentoNaoGravado();
        } catch (const std::exception& e) {
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento da NFC-e da venda %1").arg(AIDVenda));
            TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e), TituloNFCe);
        }
    }
    // Cancelled meanwhile from another terminal (the office's list): the authority's one
    // cancellation is recorded on the sale and the list's message said so; the NFC-e is not in force.
    if (!cancelada) {
        const std::optional<TVendaNFCe> agora = TVendaNFCe::Ler(AIDVenda);
        cancelada = agora && agora->OPERACAO == texto(V::Operacao::CANCELADO);
    }
    if (!cancelada && !registradaNaSefaz)
        TSistemaMensagens::Informar(QStringLiteral("A NFC-e nº %1 continua autorizada: a venda fica em \"Manutenção "
                                                   "NFC-e\" (Transmitidos), para ser cancelada lá.")
                                        .arg(numero),
                                    TituloNFCe);
    return TDestinoVendaComNFCe::Mantida;
}

bool TResolucaoVendaNFCe::ResolverAguardando(int AIDVenda)
{
    // The lists ask about a sale given up: they may settle it as its situation lets a send, and
    // never move a sale back open at its counter.
    FOperacao = TTransicaoVenda::TOperacao::Transmissao;
    const QString numero = QString::number(TVenda::Ler(AIDVenda).Numero);
    // What the customer paid, named when the rest of a denial waits.
    QStringList recebidos;
    try {
        recebidos = TRecebiveisVenda(*dmConexao).PagamentosGravados(AIDVenda);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Pagamentos da venda %1").arg(AIDVenda));
    }
    TDesfecho desfecho = TDesfecho::Aguardando;
    {
        const TEsperaConsulta espera(numero.toInt());
        desfecho = Resolver(AIDVenda);
    }
    switch (desfecho) {
    case TDesfecho::Autorizada:
        TSistemaMensagens::Informar(QStringLiteral("A NFC-e nº %1 está autorizada pela SEFAZ: a venda que o caixa "
                                                   "desistiu fica em \"Transmitidos\"; cancele-a ali.")
                                        .arg(numero),
                                    TituloNFCe);
        return true;
    case TDesfecho::Denegada:
        if (!FDenegacaoNaoGravada.isEmpty()) {
            TSistemaMensagens::Erro(TextoDenegacaoNaoGravada(QStringLiteral("\"F4 | Recuperar\" nesta venda, na janela "
                                                                            "\"Manutenção NFC-e\", consulta a SEFAZ de "
                                                                            "novo e grava a denegação.")),
                                    TituloNFCe);
            return false;
        }
        if (!FFalhaDenegacao.isEmpty()) {
            TSistemaMensagens::Atencao(FFalhaDenegacao + TRecebiveisVenda::TextoPagamentosDescartados(recebidos),
                                       TituloNFCe);
            return true;
        }
        TSistemaMensagens::Informar(QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2): a venda fica em "
                                                   "\"Denegado\" e os produtos voltaram ao estoque.")
                                        .arg(numero, TSituacaoNFCe::Texto(FResposta)),
                                    TituloNFCe);
        return true;
    case TDesfecho::Aguardando:
        TSistemaMensagens::Atencao(QStringLiteral("A SEFAZ ainda não informou a situação da NFC-e nº %1 (%2): a venda "
                                                  "continua guardada; tente novamente mais tarde.")
                                       .arg(numero, TSituacaoNFCe::Texto(FResposta)),
                                   TituloNFCe);
        return false;
    case TDesfecho::Excluir:
        break;
    }
    // Not at the authority: the sale the cashier gave up goes as the counter deletes one.
    TExclusaoVenda::TNumeroFiscal deixado;
    {
        TransactionGuard guarda(dmConexao->FDTransacao);
        TTravaVenda::Exigir(ConexaoDoPrograma(), AIDVenda, {texto(V::Status::AGUARDANDO_SEFAZ)});
        if (!TExclusaoVenda::Excluir(ConexaoDoPrograma(), AIDVenda, QStringLiteral("NFCE"), deixado))
            throw PlatformError(QStringLiteral("Erro ao devolver produto ao estoque para a venda"));
        Checkpoint::reach(QString::fromLatin1(PassoExcluida));
        guarda.commit();
    }
    TExclusaoVenda::LogarNumeroAbandonado(deixado, usuario());
    TSistemaMensagens::Informar(QStringLiteral("A SEFAZ não recebeu a NFC-e nº %1: a venda que o caixa desistiu foi "
                                               "excluída, os produtos voltaram ao estoque e o número aguarda "
                                               "inutilização.")
                                    .arg(numero),
                                TituloNFCe);
    return true;
}
