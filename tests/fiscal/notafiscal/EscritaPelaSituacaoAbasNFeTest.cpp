// Each tab of the NF-e list offers exactly the keys its rows accept. A row of every situation an
// NF-e reaches is made the way the program makes it (the wizard's drafts and "F3 | Transmitir"
// against the simulated authority, a send whose answer never came, a closing that failed, the
// list's cancellation and voiding, a denial whose refund waits), and the rows older versions left
// are written as they left them (a duplicate's draft, closings with neither protocol nor
// contingency, a cancellation never authorised, a mark that holds nothing). For each row: the one
// tab that lists it, the keys the selected row enables, every key pressed on the list (an enabled
// one does its work, a disabled one nothing at all) and every disabled key's action run anyway,
// as a list read before the row changed would run it, refusing with its reason.

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFiltroNotaFiscal.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/Query.h"
#include "platform/money/TDateTime.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "tests/fiscal/emissao/FechamentoNFeTeste.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/TestPki.h"

namespace {

using A = TAutoridadeSimulada;

// The keys that act on the selected row, in the order they are pressed: those that change the
// row ("Lançar no Caixa", "Concluir") last.
enum class TTecla { Alterar, Cancelar, CCe, Imprimir, Email, LancarCaixa, Concluir };
const TTecla kTeclas[] = {TTecla::Alterar, TTecla::Cancelar, TTecla::CCe,      TTecla::Imprimir,
                          TTecla::Email,   TTecla::LancarCaixa, TTecla::Concluir};

const char* Nome(TTecla t)
{
    switch (t) {
    case TTecla::Alterar: return "Alterar | F3";
    case TTecla::Cancelar: return "Cancelar | F4";
    case TTecla::CCe: return "CCe | F8";
    case TTecla::Imprimir: return "Imprimir | F7";
    case TTecla::Email: return "Email | F9";
    case TTecla::LancarCaixa: return "Lançar no Caixa | F10";
    case TTecla::Concluir: return "Concluir | F6";
    }
    return "";
}

Qt::Key Tecla(TTecla t)
{
    switch (t) {
    case TTecla::Alterar: return Qt::Key_F3;
    case TTecla::Cancelar: return Qt::Key_F4;
    case TTecla::CCe: return Qt::Key_F8;
    case TTecla::Imprimir: return Qt::Key_F7;
    case TTecla::Email: return Qt::Key_F9;
    case TTecla::LancarCaixa: return Qt::Key_F10;
    case TTecla::Concluir: return Qt::Key_F6;
    }
    return Qt::Key_unknown;
}

QWidget* Painel(TFrmNotaFiscal& l, TTecla t)
{
    switch (t) {
    case TTecla::Alterar: return l.pnAlterar;
    case TTecla::Cancelar: return l.pnCancelar;
    case TTecla::CCe: return l.pnCCe;
    case TTecla::Imprimir: return l.pnImprimir;
    case TTecla::Email: return l.pnEmail;
    case TTecla::LancarCaixa: return l.pnLancarCaixa;
    case TTecla::Concluir: return l.pnConcluir;
    }
    return nullptr;
}

// The button's action itself, as a list whose row changed since it was read runs it.
void Acao(TFrmNotaFiscal& l, TTecla t)
{
    switch (t) {
    case TTecla::Alterar: l.BtnAlterarClick(); break;
    case TTecla::Cancelar: l.BtnCancelarClick(); break;
    case TTecla::CCe: l.BtnCCeClick(); break;
    case TTecla::Imprimir: l.BtnImprimirClick(); break;
    case TTecla::Email: l.BtnEmailClick(); break;
    case TTecla::LancarCaixa: l.BtnLancarCaixaClick(); break;
    case TTecla::Concluir: l.BtnConcluirClick(); break;
    }
}

using Teclas = QList<TTecla>;

// The rows, each made as its situation is reached.
enum class TLinha {
    Rascunho,
    RascunhoChavePendente,     // sent, the answer never came
    RascunhoDuplicidade,       // an older version's draft marked '4'
    RascunhoDuplicidadePendente, // the same, its key sent without an answer
    AutorizadaAFechar,         // authorised, its closing failed
    Fechada,                   // authorised and closed, its money posted
    FechadaAguardandoCaixa,    // authorised and closed while the register closed: its money waits
    ContingenciaAFechar,       // issued off-line, its closing failed
    ContingenciaFechada,       // issued off-line and closed
    ContingenciaAguardandoCaixa, // issued off-line and closed while the register closed: its money waits
    Denegada,                  // denied at its send
    DenegadaEstornoAguardando, // a contingency NF-e denied later, its cash refund waiting
    CanceladaAutorizada,       // authorised, closed and cancelled by the list
    CanceladaSemAutorizacao,   // an older version's cancellation never authorised
    Inutilizada,               // a number voided by the list
    FechadaSemProtocoloCodigo0, // an older version's closing with neither protocol nor contingency
    FechadaSemProtocoloCodigo1, // the same, left with the draft's code
    Outra,                     // an older version's mark that holds nothing
};

struct CasoAba
{
    const char* nome;
    TLinha linha;
    const char* aba;
    Teclas aceitas;
};

const QList<CasoAba> kCasos = {
    {"rascunho", TLinha::Rascunho, "Aberta", {TTecla::Alterar}},
    {"rascunho com a chave sem resposta", TLinha::RascunhoChavePendente, "Aberta", {TTecla::Alterar, TTecla::Concluir}},
    {"rascunho de duplicidade de versão antiga", TLinha::RascunhoDuplicidade, "Duplicidade", {TTecla::Alterar}},
    {"rascunho de duplicidade com a chave sem resposta", TLinha::RascunhoDuplicidadePendente, "Duplicidade",
     {TTecla::Alterar, TTecla::Concluir}},
    {"autorizada a concluir", TLinha::AutorizadaAFechar, "Transmitida",
     {TTecla::Alterar, TTecla::Cancelar, TTecla::CCe, TTecla::Imprimir, TTecla::Email, TTecla::Concluir}},
    {"autorizada e concluída", TLinha::Fechada, "Transmitida",
     {TTecla::Cancelar, TTecla::CCe, TTecla::Imprimir, TTecla::Email}},
    {"concluída com o dinheiro aguardando caixa", TLinha::FechadaAguardandoCaixa, "Transmitida",
     {TTecla::Cancelar, TTecla::CCe, TTecla::Imprimir, TTecla::Email, TTecla::LancarCaixa}},
    {"contingência a concluir", TLinha::ContingenciaAFechar, "Contingência",
     {TTecla::Alterar, TTecla::Imprimir, TTecla::Email, TTecla::Concluir}},
    {"contingência concluída", TLinha::ContingenciaFechada, "Contingência",
     {TTecla::Alterar, TTecla::Imprimir, TTecla::Email}},
    {"contingência concluída com o dinheiro aguardando caixa", TLinha::ContingenciaAguardandoCaixa, "Contingência",
     {TTecla::Alterar, TTecla::Imprimir, TTecla::Email, TTecla::LancarCaixa}},
    {"denegada", TLinha::Denegada, "Denegada", {}},
    {"denegada com o estorno aguardando caixa", TLinha::DenegadaEstornoAguardando, "Denegada", {TTecla::LancarCaixa}},
    {"cancelada depois de autorizada", TLinha::CanceladaAutorizada, "Cancelada", {TTecla::Imprimir, TTecla::Email}},
    {"cancelada sem autorização, de versão antiga", TLinha::CanceladaSemAutorizacao, "Cancelada", {}},
    {"número inutilizado", TLinha::Inutilizada, "Inutilizada", {}},
    {"concluída sem protocolo (código 0), de versão antiga", TLinha::FechadaSemProtocoloCodigo0, "Sem Valor Fiscal",
     {TTecla::LancarCaixa}},
    {"concluída sem protocolo (código 1), de versão antiga", TLinha::FechadaSemProtocoloCodigo1, "Sem Valor Fiscal",
     {TTecla::LancarCaixa}},
    {"marca sem efeito, de versão antiga", TLinha::Outra, "Sem Valor Fiscal", {}},
};

// What each tab offers: the keys some row of its situations accepts (the rows above show each).
const QList<std::pair<const char*, Teclas>> kOfertas = {
    {"Aberta", {TTecla::Alterar, TTecla::Concluir}},
    {"Transmitida",
     {TTecla::Alterar, TTecla::Cancelar, TTecla::CCe, TTecla::Imprimir, TTecla::Email, TTecla::LancarCaixa, TTecla::Concluir}},
    {"Cancelada", {TTecla::Imprimir, TTecla::Email}},
    {"Duplicidade", {TTecla::Alterar, TTecla::Concluir}},
    {"Inutilizada", {}},
    {"Denegada", {TTecla::LancarCaixa}},
    {"Contingência", {TTecla::Alterar, TTecla::Imprimir, TTecla::Email, TTecla::LancarCaixa, TTecla::Concluir}},
    {"Sem Valor Fiscal", {TTecla::LancarCaixa}},
};

int AbaDeNome(const char* ANome)
{
    for (int i = 0; i < NotaFiscalLista::Abas().size(); ++i)
        if (QString::fromUtf8(NotaFiscalLista::Abas().at(i).Caption) == QString::fromUtf8(ANome))
            return i;
    return -1;
}

class EscritaPelaSituacaoAbasNFe : public FechamentoNFeTeste
{
protected:
    void SetUp() override
    {
        FechamentoNFeTeste::SetUp();
        FServidor = std::make_unique<LocalSmtpServer>(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
        configurarEmail(*FServidor);
        // The reprint goes to the preview.
        modulo().FisNFeDANFeRL1().MostrarPreview = true;
    }

    // "F3 | Transmitir" of draft v, its closing failing after the answer was stored.
    void transmitirSemConcluir(int v, bool internet)
    {
        Checkpoint::setHandler([](const QString& passo) {
            if (passo == u"transmissaonfe.caixa")
                throw InvalidOperationError(QStringLiteral("queda de energia simulada"));
        });
        if (coluna(v, QStringLiteral("NFE_VALIDADO")) != u"SIM")
            tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
        EXPECT_EQ(transmitir(v, internet), Fim::Falhou) << mostradas().join(u'\n').toStdString();
        Checkpoint::setHandler({});
    }
    // An NF-e of two beers at 10,00 paid in cash, as an older version left it (its state columns
    // given).
    int linhaAntiga(const QString& AStatus, const QString& ACodigo, const C& AOutras = {})
    {
        C colunas{{QStringLiteral("EMPRESA"), 1},
                  {QStringLiteral("TIPO_NF"), QStringLiteral("NFE")},
                  {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA")},
                  {QStringLiteral("SERIE"), QStringLiteral("1")},
                  {QStringLiteral("ID_CLIENTE"), cliente()},
                  {QStringLiteral("ID_FORMAPAGTO"), formas.value(QStringLiteral("FPDINHEIRO"))},
                  {QStringLiteral("ID_CAIXA"), caixaDaAna()},
                  {QStringLiteral("EMISSAO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))},
                  {QStringLiteral("TOTAL_NF"), moeda("20")},
                  {QStringLiteral("STATUS"), AStatus},
                  {QStringLiteral("NFE_SITUACAOCODIGO"), ACodigo}};
        for (const auto& par : AOutras) {
            colunas.removeIf([&par](const auto& c) { return c.first == par.first; });
            colunas << par;
        }
        return inserir(QStringLiteral("VENDAS"), colunas, QStringLiteral("CODIGO")).toInt();
    }

    int criar(TLinha ALinha)
    {
        switch (ALinha) {
        case TLinha::Rascunho:
            return rascunho(QStringLiteral("FPDINHEIRO"));
        case TLinha::RascunhoChavePendente: {
            const int v = rascunho(QStringLiteral("FPDINHEIRO"));
            autoridade->queda(A::TQueda::ConexaoRecusada, 1);
            EXPECT_EQ(transmitirRascunho(v), Fim::Falhou);
            autoridade->restabelecer();
            return v;
        }
        case TLinha::RascunhoDuplicidade:
            return linhaAntiga(QStringLiteral("ABERTO"), QStringLiteral("4"));
        case TLinha::RascunhoDuplicidadePendente: {
            const int v = criar(TLinha::RascunhoChavePendente);
            executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '4' WHERE CODIGO = :V"), {{"V", v}});
            return v;
        }
        case TLinha::AutorizadaAFechar: {
            const int v = rascunho(QStringLiteral("FPDINHEIRO"));
            transmitirSemConcluir(v, true);
            return v;
        }
        case TLinha::Fechada: {
            const int v = rascunho(QStringLiteral("FPDINHEIRO"));
            EXPECT_EQ(transmitirRascunho(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
            return v;
        }
        case TLinha::FechadaAguardandoCaixa: {
            // The register closes on another terminal while the document travels.
            const int v = rascunho(QStringLiteral("FPDINHEIRO"));
            fecharCaixaEm(QStringLiteral("transmissaonfe.autorizada"));
            EXPECT_EQ(transmitirRascunho(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
            reabrirCaixa();
            return v;
        }
        case TLinha::ContingenciaAFechar: {
            const int v = rascunho(QStringLiteral("FPDINHEIRO"));
            transmitirSemConcluir(v, false);
            return v;
        }
        case TLinha::ContingenciaFechada: {
            const int v = rascunho(QStringLiteral("FPDINHEIRO"));
            emitirEmContingencia(v);
            return v;
        }
        case TLinha::ContingenciaAguardandoCaixa: {
            const int v = rascunho(QStringLiteral("FPDINHEIRO"));
            fecharCaixaEm(QStringLiteral("transmissaonfe.construida"));
            emitirEmContingencia(v);
            reabrirCaixa();
            return v;
        }
        case TLinha::Denegada: {
            const int v = rascunho(QStringLiteral("FPDINHEIRO"));
            autoridade->roteirizarNumero(sequencia() + 1, 302, QStringLiteral("Uso Denegado"));
            EXPECT_EQ(transmitirRascunho(v), Fim::Falhou);
            return v;
        }
        case TLinha::DenegadaEstornoAguardando:
            ADD_FAILURE() << "made first, by denegadaPeloEscritorio";
            return 0;
        case TLinha::CanceladaAutorizada: {
            const int v = criar(TLinha::Fechada);
            TEventosNotaFiscal eventos(modulo().FisNFe1(), dm.DBConexao);
            const TRegistroCancelamento r = eventos.EnviarCancelamento(
                TEventosNotaFiscal::LerDocumento(dm.DBConexao, v), QString::fromLatin1(TestPki::CNPJ),
                QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            EXPECT_TRUE(TEventosNotaFiscal::AplicarCancelamento(v, r, {1, 41, QStringLiteral("ANA")}));
            return v;
        }
        case TLinha::CanceladaSemAutorizacao:
            return linhaAntiga(QStringLiteral("CANCELADO"), QStringLiteral("3"),
                               {{QStringLiteral("OPERACAO"), QStringLiteral("CANCELADO")},
                                {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO")}});
        case TLinha::Inutilizada: {
            // A number the series skipped, voided by the list.
            executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SEQUENCIA = NFE_SEQUENCIA + 1 WHERE EMPRESA = 1"));
            const int numero = sequencia();
            TEventosNotaFiscal eventos(modulo().FisNFe1(), dm.DBConexao);
            (void)eventos.InutilizarFaixa(1, QString::fromLatin1(TestPki::CNPJ),
                                          QStringLiteral("NUMERACAO PULADA NA CONFIGURACAO"), relogio.now().date().year(), 1,
                                          numero, numero);
            return valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM VENDAS WHERE NUMERO_NOTAFISCAL = :N AND "
                                               "NFE_SITUACAOCODIGO = '5'"),
                                {{"N", numero}});
        }
        case TLinha::FechadaSemProtocoloCodigo0:
            return linhaAntiga(QStringLiteral("FECHADO"), QStringLiteral("0"));
        case TLinha::FechadaSemProtocoloCodigo1:
            return linhaAntiga(QStringLiteral("FECHADO"), QStringLiteral("1"));
        case TLinha::Outra:
            return linhaAntiga(QStringLiteral("SIM"), QStringLiteral("539"));
        }
        return 0;
    }

    // ANA's register open now.
    int caixaDaAna()
    {
        return valorInteiro(QStringLiteral("SELECT MAX(ID) FROM CAIXA WHERE ID_USUARIO = 7 AND STATUS = 'ABERTO'"));
    }
    // ANA's register closed on another terminal when the transmission reaches `passo`, and open
    // again afterwards.
    void fecharCaixaEm(const QString& APasso)
    {
        FCaixaFechado = caixaDaAna();
        Checkpoint::setHandler([this, APasso](const QString& passo) {
            if (passo == APasso)
                executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = :C"), {{"C", FCaixaFechado}});
        });
    }
    void reabrirCaixa()
    {
        Checkpoint::setHandler({});
        executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'ABERTO' WHERE ID = :C"), {{"C", FCaixaFechado}});
    }
    // The tabs whose statement lists sale v.
    QList<int> abasDaVenda(int v)
    {
        QList<int> r;
        for (int aba = 0; aba < NotaFiscalLista::Abas().size(); ++aba) {
            TFiltroNotaFiscal f;
            f.Aba = aba;
            f.Empresa = 1;
            f.Inicio = QDate(2000, 1, 1);
            f.Fim = QDate(2099, 12, 31);
            Query q(dm.DBConexao);
            NotaFiscalLista::Aplicar(q, NotaFiscalLista::Montar(f));
            for (q.open(); !q.eof(); q.next())
                if (q.field(QStringLiteral("CODIGO")).asInteger() == v)
                    r << aba;
        }
        return r;
    }
    // Row v selected again on list l (the actions read the list again).
    static bool selecionar(TFrmNotaFiscal& l, int v)
    {
        for (int linha = 0; linha < l.Linhas(); ++linha) {
            l.DBGrid2->setCurrentIndex(l.DBGrid2->model()->index(linha, 0));
            if (l.CodigoSelecionado() == v)
                return true;
        }
        return false;
    }

    // What a key's work leaves, to tell a key that acted from one that did nothing.
    struct TRastro
    {
        int Mensagens = 0;
        int Abertas = 0;
        QStringList Dialogos;
        int Impressas = 0;
        int Emails = 0;
        int Consultas = 0;
        QString Estado;
        int Lancadas = 0;

        bool operator==(const TRastro&) const = default;
    };
    TRastro rastro(int v)
    {
        TRastro r;
        r.Mensagens = static_cast<int>(tela.messages().size());
        r.Abertas = static_cast<int>(FAbertas.size());
        r.Dialogos = FDialogos;
        r.Impressas = static_cast<int>(previa.shown().size());
        r.Emails = static_cast<int>(FServidor->messages().size());
        r.Consultas = consultas();
        r.Estado = estado(v);
        r.Lancadas = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", v}});
        return r;
    }
    // Whether key t did its work on sale v, from the trace before and after.
    bool fezOTrabalho(TTecla t, const TRastro& antes, const TRastro& depois)
    {
        const QString ultima = tela.messages().isEmpty() ? QString() : tela.messages().last().text;
        switch (t) {
        case TTecla::Alterar:
            return depois.Abertas == antes.Abertas + 1;
        case TTecla::Cancelar:
            return depois.Dialogos.size() == antes.Dialogos.size() + 1
                   && depois.Dialogos.last() == QLatin1String("FrmNFeCancelar");
        case TTecla::CCe:
            return depois.Dialogos.size() == antes.Dialogos.size() + 1 && depois.Dialogos.last() == QLatin1String("FrmNFeCC");
        case TTecla::Imprimir:
            return depois.Impressas == antes.Impressas + 1;
        case TTecla::Email:
            return depois.Emails == antes.Emails + 1;
        case TTecla::LancarCaixa:
            return ultima.contains(QStringLiteral("lançado no caixa"));
        case TTecla::Concluir:
            return depois.Estado != antes.Estado || depois.Consultas > antes.Consultas;
        }
        return false;
    }

    // Closes every modal window the keys open (the event dialogs), keeping their names.
    void fecharDialogos()
    {
        FFechador = std::make_unique<QTimer>();
        QObject::connect(FFechador.get(), &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                FDialogos << d->objectName();
                d->reject();
            }
        });
        FFechador->start(20);
    }

    int FCaixaFechado = 0;
    std::unique_ptr<LocalSmtpServer> FServidor;
    std::unique_ptr<QTimer> FFechador;
    QList<int> FAbertas;
    QStringList FDialogos;
};

TEST_F(EscritaPelaSituacaoAbasNFe, CadaAbaOfereceAsTeclasQueSuasLinhasAceitam)
{
    // Every key a tab offers is shown accepted by a row of the table below.
    for (const auto& [aba, teclas] : kOfertas) {
        Teclas aceitas;
        for (const CasoAba& caso : kCasos)
            if (QString::fromUtf8(caso.aba) == QString::fromUtf8(aba))
                for (const TTecla t : caso.aceitas)
                    if (!aceitas.contains(t))
                        aceitas << t;
        for (const TTecla t : kTeclas)
            EXPECT_EQ(aceitas.contains(t), teclas.contains(t)) << aba << " " << Nome(t);
    }

    // The denial whose refund waits moves the clock on: made first. The office's user then opens
    // a register ten days later (which leaves the old refund to the list) and ANA one of her own.
    QMap<TLinha, int> vendas;
    vendas.insert(TLinha::DenegadaEstornoAguardando, rascunho(QStringLiteral("FPDINHEIRO")));
    (void)denegadaPeloEscritorio(vendas.value(TLinha::DenegadaEstornoAguardando));
    ASSERT_FALSE(HasFailure());
    relogio.set(relogio.now().addDays(10));
    entrarComoAna();
    ASSERT_GT(abrirCaixa(), 0);
    for (const CasoAba& caso : kCasos) {
        if (caso.linha == TLinha::DenegadaEstornoAguardando)
            continue;
        SCOPED_TRACE(caso.nome);
        vendas.insert(caso.linha, criar(caso.linha));
        ASSERT_FALSE(HasFatalFailure());
    }
    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    TFrmNotaFiscal::AbrirCadNFe = [this](QWidget*, const TAberturaCadNFe& a) { FAbertas << a.Codigo; };
    fecharDialogos();

    for (const CasoAba& caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        const int v = vendas.value(caso.linha);
        ASSERT_GT(v, 0);
        const int aba = AbaDeNome(caso.aba);
        EXPECT_EQ(abasDaVenda(v), QList<int>{aba}) << "listed on one tab: " << caso.aba << " " << estado(v).toStdString();

        QPointer<TFrmNotaFiscal> l = lista(aba, v);
        ASSERT_TRUE(l) << caso.aba;
        const Teclas& oferta = [&]() -> const Teclas& {
            for (const auto& [nome, teclas] : kOfertas)
                if (QString::fromUtf8(nome) == QString::fromUtf8(caso.aba))
                    return teclas;
            static const Teclas nenhuma;
            return nenhuma;
        }();
        for (const TTecla t : kTeclas) {
            ASSERT_TRUE(selecionar(*l, v));
            QWidget* painel = Painel(*l, t);
            EXPECT_EQ(painel->isVisible(), oferta.contains(t)) << Nome(t) << " offered by the tab";
            const bool aceita = caso.aceitas.contains(t);
            EXPECT_EQ(painel->isEnabled(), aceita) << Nome(t) << " enabled for the row";
            // Pressed on the list: the key works exactly when it is enabled.
            if (aceita && t == TTecla::LancarCaixa)
                tela.answer(true); // "Lançar ... no caixa N, aberto agora?"
            const TRastro antes = rastro(v);
            QTest::keyClick(l->edtLoc, Tecla(t));
            const TRastro depois = rastro(v);
            if (aceita)
                EXPECT_TRUE(fezOTrabalho(t, antes, depois)) << Nome(t) << " accepted:\n"
                                                            << mostradas().join(u'\n').toStdString();
            else
                EXPECT_TRUE(antes == depois) << Nome(t) << " refused by the list does nothing:\n"
                                             << mostradas().join(u'\n').toStdString();
            if (aceita || !l)
                continue;
            // Its action run anyway: refused, with its reason, and nothing done.
            ASSERT_TRUE(selecionar(*l, v));
            const int mensagens = static_cast<int>(tela.messages().size());
            Acao(*l, t);
            const TRastro recusada = rastro(v);
            EXPECT_FALSE(fezOTrabalho(t, antes, recusada)) << Nome(t) << " accepted by its action";
            EXPECT_GT(static_cast<int>(tela.messages().size()), mensagens) << Nome(t) << " refused without a reason";
            EXPECT_EQ(recusada.Estado, antes.Estado);
            EXPECT_EQ(recusada.Lancadas, antes.Lancadas);
        }
        if (l)
            l->close();
    }
}

} // namespace
