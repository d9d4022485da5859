/*
 * Starts the real program on a test database holding one company and its administrator, logs in by
 * keyboard, and walks the main window's menu bar one enabled entry at a time, checking each
 * against the kJanelas table. A modal window opened by an entry is recorded and closed by a
 * VigiaModais that polls while the entry runs. A new tab is described from its first form and
 * closed again through "Fechar1". Messages shown meanwhile are read from the RecordingPresenter.
 * The walk ends by triggering "Sistema › Sair" with a yes answer queued, so IniciarSistema
 * returns. The second test swaps some form factories and edits the menu to prove that the walk
 * reports each kind of fault once.
 */
#include "app/IniciarSistema.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/TPageControl.h"
#include "app/TfrmPrincipal.h"
#include "catalogue/TCadEmpresaNova.h"
#include "core/TInfFile.h"
#include "core/TPrimeiroAdministrador.h"
#include "core/TfrmUniversal.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/EditBuffer.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDatabase.h"

namespace {

// The text of a window that stands in for one not built: no window of the program shows it.
const QString kEmConstrucao = QStringLiteral("Em construção");
// The administrator's password. SetUp stores it, and the login script types it after the user
// name.
const QString kSenha = QStringLiteral("Cafe com pao 1");
// The exit entry's path as percorrerMenu builds it: each level's text without '&', joined by " ›
// ". The walk skips it and triggers it last.
const QString kSair = QStringLiteral("Sistema › Sair");

// What each enabled entry of the menu bar opens: the component name and the caption of its
// window. An entry listed without a component carries no command and must open nothing.
struct TJanelaDaEntrada
{
    // Compared exactly with the path the walk builds, so a renamed menu item must be renamed here
    // as well.
    const char16_t* Entrada;
    // The expected objectName; the window's class must be "T" followed by it. A null value means
    // the entry must open nothing and show no message.
    const char16_t* Componente;
    // Compared exactly with windowTitle, leading spaces included, as in the "Contas a Pagar" row.
    const char16_t* Caption;
};
// Each row is matched by at most one menu entry. Rows no entry reached are reported at the end as
// missing or disabled.
const TJanelaDaEntrada kJanelas[] = {
    {u"Sistema › Configurações da Empresa", u"FrmConfigEmpresa", u"Configuração e padronização do sistema"},
    {u"Sistema › Usuários", u"FrmCadUsuario", u"Cadastro de Usuário"},
    {u"Sistema › Backup", u"frmBackup", u"Sistema de Backup e Restore"},
    {u"Sistema › Configurações do Servidor", u"FrmServidorSistema", u"Conectar Firebird"},
    {u"Sistema › Atualizações", u"FrmAtualiza", u"Atualizador Automático"},
    {u"Cadastros › Clientes", u"FrmCadClientes", u"Clientes"},
    {u"Cadastros › Fornecedores", u"FrmCadFornecedor", u"Cadastro de Fornecedor"},
    {u"Cadastros › Colaboradores", u"FrmCadColaborador", u"Cadastro de Colaborador"},
    {u"Cadastros › Transportadoras", u"FrmCadTransportadora", u"Cadastro de Transportadora"},
    {u"Cadastros › Outros › Bancos", u"frmCadBancos", u"Cadastro Bancos"},
    {u"Cadastros › Outros › Formas de Pagamento", u"FrmCadFormaPagto", u"Cadastro Forma de Pagamento"},
    {u"Cadastros › Outros › Contas Correntes", u"FrmCadContaCorrente", u"Cadastro de Conta Corrente"},
    {u"Cadastros › Outros › Plano de Contas", u"FrmCadPlanoContas", u"Plano de Contas"},
    {u"Estoque › Produtos", u"FrmCadProdutos", u"Cadastro de Produtos"},
    {u"Estoque › Grupos", u"FrmCadGrupos", u"Grupo de Produtos"},
    {u"Estoque › Sub-Grupos", u"FrmCadSubGrupo", u"Sub-Grupo de Produtos"},
    {u"Estoque › NCM | CST", u"FrmCadTabelaNCM", u"Cadastro NCM"},
    {u"Estoque › Atualizar IBPT", u"FrmAtualizarIBPT", u"Atualizar IBPT"},
    {u"Estoque › Tabelas › IBS e CBS", u"FrmcClassTrib", u"Tabela de Classificação Tributaria IBS e CBS"},
    {u"Estoque › Tabelas › IBS e CBS por NCM", u"FrmReformaTributariaNCM", u"Reforma Tributária - Cadastro NCM"},
    {u"Estoque › Etiquetas › Impressão de Etiquetas", u"FrmEtiquetas", u"Impressão de Etiquetas"},
    {u"Estoque › Etiquetas › Volume de Etiquetas", u"FrmEtiquetaCaixa", u"Etiqueta de Volumes"},
    {u"Estoque › Balanço de Estoque", u"FrmBalancoEstoque", u"Balanço de Estoque"},
    {u"Vendas › PDV", u"FrmPDV", u"NFC-e"},
    {u"Vendas › Emissão de NF-e", u"FrmNotaFiscal", u"Nota Fiscal Eletrônica - NFe"},
    {u"Vendas › Manutenção NFC-e", u"FrmManutencaoNFCe", u"Manutenção NFC-e"},
    {u"Vendas › Pedido de Vendas", u"FrmPedidoVendas", u"Cadastro de Pedido Venda"},
    {u"Vendas › Tabela de Preços", u"FrmCadTabelaPreco", u"Tabela de Preços"},
    {u"Compras › Entrada de XML", u"FrmNfeEntrada", u"Compra - Nota de Entrada [XML]"},
    {u"Financeiro › Contas a Receber › Contas a Receber", u"FrmContaReceber",
     u"Contas a Receber - Recebimento de Titulos"},
    {u"Financeiro › Contas a Receber › Carnês a Receber", u"FrmCarneImprimir", u"Carnês para Pagamento"},
    {u"Financeiro › Contas a Receber › Relatórios Receber", u"FrmRelCtaReceber", u"Relatório de Contas a Receber"},
    {u"Financeiro › Contas a Pagar › Contas a Pagar", u"FrmContaPagar",
     u" Contas a Pagar - Baixar Pagamento de Fornecedor"},
    {u"Financeiro › Movimentação › Movimento de Caixa", u"FrmCaixa", u"Caixa"},
    {u"Financeiro › Movimentação › Movimento Bancário", u"FrmMovimentacoesBancarias", u"Movimentações Bancárias"},
    {u"Financeiro › Movimentação › Cofre", u"FrmCofre", u"Cofre"},
    {u"Financeiro › Movimentação › Vendas com Cartão", u"FrmControleCartao", u"Controle de Cartão de Credito e Debito"},
    {u"Financeiro › Demonstrativos › Demonstrativo de Faturamento", u"FrmDemonstrativos", u"Demonstrativos"},
    {u"Relatórios › Estoque", u"frmFiltrosRelatorios", u"Relatórios de Estoque"},
    {u"Ajuda › Sobre o Sistema", u"FrmAboutBox", u"Sistema Zavo 6.0 - Sistema ERP - Dashboard"},
};

// Drops the mnemonic marker, so "&Sistema" reads "Sistema".
QString semAtalho(QString texto)
{
    return texto.remove(u'&');
}

// Where a person reads `procurado` in `janela`: every text property of the window and of its
// children, tab captions, list items and column headers.
QStringList TextosCom(const QWidget* janela, const QString& procurado)
{
    // Each finding reads "<class> <objectName>.<place>", for example "QLabel .text" when the
    // object has no name.
    QStringList achados;
    QList<QObject*> objetos{const_cast<QWidget*>(janela)};
    objetos += janela->findChildren<QObject*>();
    const auto olhar = [&](const QObject* o, const QString& onde, const QString& texto) {
        if (texto.contains(procurado, Qt::CaseInsensitive))
            achados.append(o->metaObject()->className() + (u' ' + o->objectName()) + u'.' + onde);
    };
    for (const QObject* o : objetos) {
        const QMetaObject* meta = o->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            // Only readable properties whose type is QString are read; text held under other types
            // is not searched.
            if (p.isReadable() && p.typeId() == QMetaType::QString)
                olhar(o, QString::fromLatin1(p.name()), p.read(o).toString());
        }
        if (const auto* abas = qobject_cast<const QTabBar*>(o))
            for (int i = 0; i < abas->count(); ++i)
                olhar(o, QStringLiteral("tab %1").arg(i), abas->tabText(i));
        if (const auto* lista = qobject_cast<const QComboBox*>(o))
            for (int i = 0; i < lista->count(); ++i)
                olhar(o, QStringLiteral("item %1").arg(i), lista->itemText(i));
        // Only the horizontal header is read, and only when the view has a model.
        if (const auto* vista = qobject_cast<const QAbstractItemView*>(o); vista && vista->model())
            for (int c = 0; c < vista->model()->columnCount(); ++c)
                olhar(o, QStringLiteral("coluna %1").arg(c), vista->model()->headerData(c, Qt::Horizontal).toString());
    }
    return achados;
}

// What an entry opened: the window's name, title and meta-object class, plus every place the "Em
// construção" notice appears in it.
struct TJanelaAberta
{
    QString Componente;
    QString Caption;
    QString Classe;
    QStringList EmConstrucao;
};

// The class comes from the meta-object, so a subclass without its own meta-object reports its
// base's name. JanelaProvisoria shows up as TfrmUniversal this way.
TJanelaAberta Descrever(const QWidget* janela)
{
    return {janela->objectName(), janela->windowTitle(), QString::fromLatin1(janela->metaObject()->className()),
            TextosCom(janela, kEmConstrucao)};
}

// Notes every modal window that comes up while it lives and closes it, as Esc or the title bar
// would, so that the entry that opened it returns.
class VigiaModais : public QObject
{
public:
    // The timer only fires while an event loop runs. The nested loop of a modal window opened by
    // trigger() therefore runs olhar, which closes the window and lets trigger() return.
    VigiaModais()
    {
        FTimer.setInterval(10);
        connect(&FTimer, &QTimer::timeout, this, [this] { olhar(); });
        FTimer.start();
    }
    std::vector<TJanelaAberta> Abertas;

private:
    void olhar()
    {
        QWidget* janela = QApplication::activeModalWidget();
        // A window already seen is skipped, so one that stays visible after close() is recorded
        // only once.
        if (!janela || !janela->isVisible() || std::find(FVistas.begin(), FVistas.end(), janela) != FVistas.end())
            return;
        FVistas.emplace_back(janela);
        // Keeps the order of appearance; the walk uses only the first window.
        Abertas.push_back(Descrever(janela));
        janela->close();
    }

    QTimer FTimer;
    // QPointer entries become null when their widget is deleted. A new window at a reused address
    // is then not taken for an old one.
    std::vector<QPointer<QWidget>> FVistas;
};

// The real start-up on a test database with a company and its administrator, logged in by
// keyboard; then every enabled entry of the main window's menu bar, in the menus' order, is
// triggered and what it opened compared with kJanelas; "Sair" comes last and ends the program.
// The walk returns its findings, one line per fault (empty when every entry opened its window).
class MenuPrincipalCompleto : public ::testing::Test
{
protected:
    // Runs before each test: it writes config.ini under the temporary data root so the program
    // finds the test database, then adds the company row and the administrator.
    void SetUp() override
    {
        // Fewer hashing iterations for the stored password; TearDown puts the setting back to 0.
        TSenhaUsuario::DefinirIteracoes(1000);
        TDadosBancoDados dados;
        dados.BancoDados = banco.path();
        TInfFile(DataRoot::path(QStringLiteral("config.ini"))).GravarConfigBancoDados(dados);
        // The company and its administrator as the first start writes them.
        EditBuffer empresa(banco.connection());
        // The filter matches no row; it only opens an empty set for insert() to append to.
        empresa.setSql(QStringLiteral("SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA = -1"));
        empresa.setTable(QStringLiteral("CONFIG_EMPRESAS"), QStringLiteral("EMPRESA"));
        empresa.open();
        empresa.insert();
        // Fills the new company's default fields first; the three setValue calls then override
        // those fields.
        TCadEmpresaNova::Aplicar(banco.connection(), empresa);
        empresa.setValue(QStringLiteral("REGIME_TRIB"), 1);
        empresa.setValue(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("MERCADO DA PRACA"));
        empresa.setValue(QStringLiteral("END_CIDADE"), QStringLiteral("CURITIBA"));
        empresa.post();
        TPrimeiroAdministrador administrador;
        administrador.Nome = QStringLiteral("Ana");
        administrador.Usuario = QStringLiteral("ana");
        administrador.Senha = administrador.ConfirmaSenha = kSenha;
        // Validar returns an empty string when the data is accepted. A failure here stops the test
        // before the program starts.
        ASSERT_EQ(administrador.Validar(), QString());
        administrador.Gravar(banco.connection());
    }
    void TearDown() override { TSenhaUsuario::DefinirIteracoes(0); }

    // Runs the program with `AFormularios`; `AAntes` may change the main window before the walk.
    QStringList percorrer(std::vector<TFormularioRegistrado> AFormularios,
                          const std::function<void(TfrmPrincipal&)>& AAntes = {})
    {
        QStringList falhas;
        // The login script exists only until the main window is shown. If it is still present
        // after IniciarSistema returns, the main window never appeared.
        std::optional<RoteiroModal> login(std::in_place);
        login->esperar(QStringLiteral("frmLogin"), [](QWidget*) {
            Digitar(QStringLiteral("ANA"));
            Pressionar(Qt::Key_Return);
            Digitar(kSenha);
            Pressionar(Qt::Key_Return);
        });
        TOpcoesInicio opcoes;
        opcoes.PausaEtapaMs = 0;
        opcoes.InstalarApresentadorQt = false;
        opcoes.Formularios = std::move(AFormularios);
        opcoes.AoExibir = [&](TfrmPrincipal& principal) {
            login.reset();
            if (AAntes)
                AAntes(principal);
            // Queued so that the walk begins after AoExibir returns, inside the running event
            // loop. The reference to falhas holds because IniciarSistema blocks until that loop
            // ends.
            QTimer::singleShot(0, &principal, [&] { falhas += percorrerMenu(principal); });
        };
        int argc = 1;
        char nome[] = "zavo";
        // A conventional argv: one program name followed by a null terminator.
        char* argv[] = {nome, nullptr};
        const int codigo = IniciarSistema(argc, argv, opcoes);
        if (login)
            falhas.append(QStringLiteral("o programa não chegou à janela principal"));
        if (codigo != 0)
            falhas.append(QStringLiteral("o programa terminou com o código %1").arg(codigo));
        return falhas;
    }

    QStringList percorrerMenu(TfrmPrincipal& principal)
    {
        QStringList falhas;
        std::vector<std::pair<QString, QAction*>> entradas;
        const std::function<void(const QMenu*, const QString&)> coletar = [&](const QMenu* menu, const QString& caminho) {
            for (QAction* acao : menu->actions()) {
                // Only top-level menus are checked for being enabled. Inside a submenu, each leaf
                // entry is checked for itself.
                if (acao->isSeparator() || !acao->isVisible())
                    continue;
                // For example "Cadastros › Outros › Bancos" for the Bancos entry under Outros.
                const QString nome = caminho + QStringLiteral(" › ") + semAtalho(acao->text());
                if (acao->menu())
                    coletar(acao->menu(), nome);
                else if (acao->isEnabled())
                    entradas.emplace_back(nome, acao);
            }
        };
        for (QAction* menu : principal.menuBar()->actions())
            if (menu->menu() && menu->isEnabled())
                coletar(menu->menu(), semAtalho(menu->text()));

        // A row is erased once matched. A second entry with the same path is therefore reported as
        // an active entry with no known window.
        std::map<QString, const TJanelaDaEntrada*> esperadas;
        for (const TJanelaDaEntrada& j : kJanelas)
            esperadas[QString::fromUtf16(j.Entrada)] = &j;
        TPageControl& abas = *principal.PageControl();
        QAction* sair = nullptr;
        for (const auto& [entrada, acao] : entradas) {
            if (entrada == kSair) {
                sair = acao;
                continue;
            }
            const auto esperada = esperadas.find(entrada);
            const int abasAntes = abas.count();
            // Cleared so that only messages raised by this entry are reported with it.
            tela.clear();
            std::optional<TJanelaAberta> aberta;
            {
                // Scoped so that its timer stops before the tab check and the next entry.
                VigiaModais vigia;
                acao->trigger();
                // Runs events the trigger queued. A modal window opened by them is caught by the
                // watcher inside this call.
                QCoreApplication::processEvents();
                if (!vigia.Abertas.empty())
                    aberta = vigia.Abertas.front();
            }
            // A tab is described only when no modal window opened and exactly one tab was added.
            if (!aberta && abas.count() == abasAntes + 1) {
                if (const TfrmUniversal* janela = TPageControl::PrimeiroFormulario(abas.currentWidget(), false))
                    aberta = Descrever(janela);
                principal.Acao(QStringLiteral("Fechar1"))->trigger();
                // Deletes anything scheduled with deleteLater now, so a closed tab no longer
                // counts when the tabs are counted again.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (abas.count() != abasAntes)
                    falhas.append(entrada + QStringLiteral(": a aba não fechou"));
            }
            QStringList mensagens;
            for (const RecordingPresenter::Call& m : tela.messages())
                mensagens.append(m.text);
            // Example: the messages "A" and "B" give " (mensagens: A|B)".
            const QString depois = mensagens.isEmpty() ? QString() : QStringLiteral(" (mensagens: %1)").arg(mensagens.join(u'|'));
            if (esperada == esperadas.end()) {
                falhas.append(entrada + QStringLiteral(": entrada ativa sem janela conhecida, abriu ") +
                              (aberta ? aberta->Componente : QStringLiteral("nada")) + depois);
                continue;
            }
            const TJanelaDaEntrada& j = *esperada->second;
            esperadas.erase(esperada);
            // A row without a component passes only when nothing opened and no message was shown.
            if (!j.Componente) {
                if (aberta || !mensagens.isEmpty())
                    falhas.append(entrada + QStringLiteral(": entrada sem comando abriu ") +
                                  (aberta ? aberta->Componente : QStringLiteral("nada")) + depois);
                continue;
            }
            if (!aberta) {
                falhas.append(entrada + QStringLiteral(": não abriu janela") + depois);
                continue;
            }
            const QString componente = QString::fromUtf16(j.Componente);
            // For example FrmCadClientes must open a window titled "Clientes" whose class is
            // TFrmCadClientes.
            if (aberta->Componente != componente || aberta->Caption != QString::fromUtf16(j.Caption) ||
                aberta->Classe != u'T' + componente)
                falhas.append(QStringLiteral("%1: abriu %2 \"%3\" (classe %4)%5")
                                  .arg(entrada, aberta->Componente, aberta->Caption, aberta->Classe, depois));
            if (!aberta->EmConstrucao.isEmpty())
                falhas.append(entrada + QStringLiteral(": ") + kEmConstrucao + QStringLiteral(" em ") +
                              aberta->EmConstrucao.join(u','));
        }
        for (const auto& [entrada, j] : esperadas)
            falhas.append(entrada + QStringLiteral(": não está no menu ou está desativada"));
        // After the walk, every top-level window is searched again, the main window included, for
        // the notice left behind.
        for (const QWidget* janela : QApplication::topLevelWidgets())
            for (const QString& onde : TextosCom(janela, kEmConstrucao))
                falhas.append(QStringLiteral("janela %1: %2 em %3").arg(janela->objectName(), kEmConstrucao, onde));

        if (!sair) {
            falhas.append(kSair + QStringLiteral(": não está no menu"));
            // Without an exit entry the main window is closed directly, so that IniciarSistema
            // still returns.
            principal.close();
            return falhas;
        }
        // Queued before the trigger so that the exit question is answered yes.
        tela.answer(true);
        sair->trigger();
        return falhas;
    }

    // Declared first so that the data root exists before the test database is created; members are
    // destroyed in reverse order.
    TempDataRoot raiz;
    RecordingPresenter tela;
    TestDatabase banco;
};

// Every factory is the program's own, so any fault the walk reports fails the test.
TEST_F(MenuPrincipalCompleto, EveryEnabledEntryOpensItsRealWindow)
{
    const QStringList falhas = percorrer(FormulariosRegistrados());
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
}

// Stands in for a window not built: its entry's component name and caption, and the notice.
class JanelaProvisoria : public TfrmUniversal
{
public:
    // Carries the real component name and caption. The walk can tell it apart only through its
    // class and its notice.
    JanelaProvisoria(QWidget* AOwner, const QString& AComponente, const QString& ACaption) : TfrmUniversal(AOwner)
    {
        setObjectName(AComponente);
        setWindowTitle(ACaption);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(ACaption, this));
        layout->addWidget(new QLabel(kEmConstrucao, this));
    }
};

// The same walk finds an entry pointed at a stand-in (a tab and a modal window), an entry pointed
// at another window, an entry that opens nothing, an entry gone from the menu and an enabled entry
// of no known window.
TEST_F(MenuPrincipalCompleto, FindsStandInsWrongWindowsAndEntriesThatOpenNothing)
{
    std::vector<TFormularioRegistrado> formularios;
    for (TFormularioRegistrado f : FormulariosRegistrados()) {
        if (f.Acao == u"AcCliente")
            f.Fabrica = [](QWidget* AOwner) {
                return CriarFormulario<JanelaProvisoria>(AOwner, QStringLiteral("FrmCadClientes"),
                                                         QStringLiteral("Clientes"));
            };
        if (f.Acao == u"AcBackup")
            f.Fabrica = [](QWidget* AOwner) {
                return CriarFormulario<JanelaProvisoria>(AOwner, QStringLiteral("frmBackup"),
                                                         QStringLiteral("Sistema de Backup e Restore"));
            };
        // Faturamento gets the factory of the Caixa entry, so it opens FrmCaixa under the wrong
        // entry.
        if (f.Acao == u"AcFaturamento")
            for (const TFormularioRegistrado& caixa : FormulariosRegistrados())
                if (caixa.Acao == u"AcCaixa")
                    f.Fabrica = caixa.Fabrica;
        formularios.push_back(f);
    }
    const QStringList falhas = percorrer(formularios, [](TfrmPrincipal& principal) {
        // "Cofre" triggers nothing; "Vendas com Cartão" leaves its menu; "Relatórios" gains an
        // entry of no window.
        QObject::disconnect(principal.Acao(QStringLiteral("AcCofre")), &QAction::triggered, nullptr, nullptr);
        QAction* cartao = principal.Acao(QStringLiteral("AcVendasCartao"));
        // The action is taken out of every menu under the bar. Its row is then left unmatched and
        // reported as missing.
        for (QMenu* menu : principal.menuBar()->findChildren<QMenu*>())
            menu->removeAction(cartao);
        for (QAction* menu : principal.menuBar()->actions())
            if (semAtalho(menu->text()) == u"Relatórios")
                menu->menu()->addAction(QStringLiteral("Sem comando"));
    });
    // Counts the findings that start with the given text.
    const auto comeca = [&falhas](const QString& prefixo) {
        return std::count_if(falhas.begin(), falhas.end(), [&](const QString& f) { return f.startsWith(prefixo); });
    };
    // A stand-in under the real component name and caption is told by its class and its notice.
    EXPECT_EQ(comeca(QStringLiteral("Cadastros › Clientes: abriu FrmCadClientes \"Clientes\" (classe TfrmUniversal)")), 1)
        << falhas.join(u'\n').toStdString();
    EXPECT_EQ(comeca(QStringLiteral("Cadastros › Clientes: ") + kEmConstrucao), 1);
    EXPECT_EQ(comeca(QStringLiteral("Sistema › Backup: abriu frmBackup")), 1);
    EXPECT_EQ(comeca(QStringLiteral("Sistema › Backup: ") + kEmConstrucao), 1);
    EXPECT_EQ(comeca(QStringLiteral("Financeiro › Demonstrativos › Demonstrativo de Faturamento: abriu FrmCaixa")), 1);
    EXPECT_EQ(comeca(QStringLiteral("Financeiro › Movimentação › Cofre: não abriu janela")), 1);
    EXPECT_EQ(comeca(QStringLiteral("Financeiro › Movimentação › Vendas com Cartão: não está no menu")), 1);
    EXPECT_EQ(comeca(QStringLiteral("Relatórios › Sem comando: entrada ativa sem janela conhecida, abriu nada")), 1);
    // Nothing else: every other entry still opens its window.
    EXPECT_EQ(falhas.size(), 8) << falhas.join(u'\n').toStdString();
}

} // namespace
