/*
 * Builds the main window's menu bar, its two toolbars and its status bar, and the disabled actions
 * for entries that open nothing. Menus and toolbar buttons take their QActions from the Acao
 * lookup by object name, so a menu entry and a button share one action and its enabled state. The
 * tables below give the names, captions and sections in display order. CriarBarraStatus hands back
 * its three labels for the main window to fill.
 */
#include "app/TMenusPrincipal.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/Aparencia.h"

namespace {

// Background of both toolbars and of the status bar.
const QColor kAzulBarra(0x00, 0x5A, 0x9E);

// The actions that open nothing and stay disabled.
struct TAcaoInativa
{
    const char16_t* Nome;
    const char16_t* Caption;
};
// AcPedido and AcRelatorioPagar are also listed in the Compras and Contas a Pagar menus.
constexpr TAcaoInativa kAcoesInativas[] = {
    {u"AcPedido", u"Pedido de Compra"},
    {u"AcRelatorioPagar", u"Relatórios Pagar"},
    {u"AcLogUsuarios", u"Log de Usuários"},
    {u"AcUsuariosOnLine", u"Usuários Online"},
};

// The speed buttons: caption (empty: the action's), action; a section starts with its label.
struct TBotao
{
    const char16_t* Secao;
    const char16_t* Caption;
    const char16_t* Acao;
};
// A new section starts at each entry with a label: VENDAS gets four buttons, CADASTROS three,
// FINANCEIRO five and RELATÓRIOS one.
constexpr TBotao kBarraPrincipal[] = {
    {u"VENDAS", u"PDV", u"AcPDV"},
    {nullptr, u"Emissão\nNF-e", u"AcNFe"},
    {nullptr, u"Manutenção\nNFC-e", u"AcManutNFCe"},
    {nullptr, u"Pedido de\nVendas", u"AcPedVendas"},
    {u"CADASTROS", u"Clientes", u"AcCliente"},
    {nullptr, u"Produtos", u"AcProduto"},
    {nullptr, u"Fornecedores", u"AcFornecedor"},
    {u"FINANCEIRO", u"Contas a\nReceber", u"AcBaixarReceber"},
    {nullptr, u"Contas a\nPagar", u"AcBaixarPagar"},
    {nullptr, u"Movimento\nCaixa", u"AcCaixa"},
    {nullptr, u"Movimento\nBancário", u"AcBanco"},
    {nullptr, u"Demonstrativo\nFaturamento", u"AcFaturamento"},
    {u"RELATÓRIOS", u"Relatório\nReceber", u"AcRelatorioReceber"},
};
// No entry has a label, so all five buttons share one unlabelled section.
constexpr TBotao kBarraSecundaria[] = {
    {nullptr, u"Entrada XML", u"AcEntradaXML"},
    {nullptr, u"Tabela de Preços", u"AcTabelaPreco"},
    {nullptr, u"Balanço Estoque", u"AcBalancoEstoque"},
    {nullptr, u"Cofre", u"AcCofre"},
    {nullptr, u"Vendas Cartão", u"AcVendasCartao"},
};

} // namespace

void TMenusPrincipal::CriarMenus(QMainWindow& AJanela, const TAcharAcao& Acao)
{
    // A null name adds a separator, and a name the lookup does not find is left out silently:
    // {AcEmpresa, null, AcUsuario} gives the AcEmpresa action, a separator, then the AcUsuario
    // action.
    const auto acoes = [&Acao](QMenu* AMenu, std::initializer_list<const char16_t*> ANomes) {
        for (const char16_t* nome : ANomes) {
            if (!nome)
                AMenu->addSeparator();
            else if (QAction* acao = Acao(QString::fromUtf16(nome)))
                AMenu->addAction(acao);
        }
    };
    QMenuBar* barra = AJanela.menuBar();
    QMenu* sistema = barra->addMenu(QStringLiteral("&Sistema"));
    // The trailing null puts a separator between the AcAtualizacoes entry and Sair.
    acoes(sistema, {u"AcEmpresa", nullptr, u"AcUsuario", u"AcBackup", u"AcServidor", nullptr, u"AcAtualizacoes", nullptr});
    // Sair is created here rather than looked up; Alt+F4 or a click closes the main window through
    // QWidget::close, which runs that window's own closeEvent.
    QAction* sair = sistema->addAction(QStringLiteral("&Sair"));
    sair->setObjectName(QStringLiteral("Sair1"));
    sair->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    QObject::connect(sair, &QAction::triggered, &AJanela, &QWidget::close);

    QMenu* cadastros = barra->addMenu(QStringLiteral("&Cadastros"));
    acoes(cadastros, {u"AcCliente", u"AcFornecedor", u"AcColaborador", u"AcTransportadora", nullptr});
    acoes(cadastros->addMenu(QStringLiteral("Outros")),
          {u"AcCadBancos", u"AcFormaPagamento", u"AcContaCorrente", u"AcPlanoContas"});

    QMenu* estoque = barra->addMenu(QStringLiteral("&Estoque"));
    acoes(estoque, {u"AcProduto", nullptr, u"AcGrupo", u"AcSubGrupo", u"AcNCM_CST", u"AcAtualizarIBPT"});
    acoes(estoque->addMenu(QStringLiteral("Tabelas")), {u"AcIBSeCBS", u"AcIBSCBSNCM"});
    estoque->addSeparator();
    acoes(estoque->addMenu(QStringLiteral("Etiquetas")), {u"AcImpressaoEtiquetas", u"AcVolmeEtiquetas"});
    // Adds a separator, then the AcBalancoEstoque entry below the Etiquetas submenu.
    acoes(estoque, {nullptr, u"AcBalancoEstoque"});

    acoes(barra->addMenu(QStringLiteral("&Vendas")),
          {u"AcPDV", u"AcNFe", u"AcManutNFCe", nullptr, u"AcPedVendas", u"AcTabelaPreco"});
    // Alt+C is "&Cadastros"; each menu of the bar has its own letter.
    acoes(barra->addMenu(QStringLiteral("C&ompras")), {u"AcEntradaXML", u"AcPedido"});

    QMenu* financeiro = barra->addMenu(QStringLiteral("&Financeiro"));
    acoes(financeiro->addMenu(QStringLiteral("Contas a Receber")),
          {u"AcBaixarReceber", u"AcCarneReceber", u"AcRelatorioReceber"});
    acoes(financeiro->addMenu(QStringLiteral("Contas a Pagar")), {u"AcBaixarPagar", u"AcRelatorioPagar"});
    financeiro->addSeparator();
    acoes(financeiro->addMenu(QStringLiteral("Movimentação")), {u"AcCaixa", u"AcBanco", u"AcCofre", u"AcVendasCartao"});
    financeiro->addSeparator();
    acoes(financeiro->addMenu(QStringLiteral("Demonstrativos")), {u"AcFaturamento"});

    // Only "Estoque" opens something; the other entries are shown disabled, as the actions
    // without a command are.
    QMenu* relatorios = barra->addMenu(QStringLiteral("&Relatórios"));
    // These entries belong to the menu itself, not to the lookup, and stay disabled.
    const auto semComando = [relatorios](const QString& ANome, const QString& ACaption) {
        QAction* entrada = relatorios->addAction(ACaption);
        entrada->setObjectName(ANome);
        entrada->setEnabled(false);
    };
    semComando(QStringLiteral("RelatorioVendas1"), QStringLiteral("Vendas"));
    semComando(QStringLiteral("RelatorioCompras1"), QStringLiteral("Compras"));
    acoes(relatorios, {u"AcRelatorioEstoque"});
    semComando(QStringLiteral("RelatorioFinanceiro1"), QStringLiteral("Financeiro"));

    acoes(barra->addMenu(QStringLiteral("Aj&uda")), {u"AcSobre"});
}

void TMenusPrincipal::CriarBarras(QMainWindow& AJanela, const TAcharAcao& Acao)
{
    // Builds one non-movable bar from a button table and adds it to the top area. The table is
    // taken as const auto&, so both arrays fit despite their different lengths.
    const auto barra = [&AJanela, &Acao](const QString& ANome, const auto& ABotoes) {
        auto* toolbar = new QToolBar(&AJanela);
        toolbar->setObjectName(ANome);
        toolbar->setMovable(false);
        Colorir(toolbar, kAzulBarra, Qt::white);
        QWidget* secao = nullptr;
        QHBoxLayout* linha = nullptr;
        for (const TBotao& b : ABotoes) {
            // A section widget holds a row of buttons over an optional centred label. An entry
            // without a label joins the current row, except the first entry, which opens an
            // unlabelled section.
            if (b.Secao || !secao) {
                secao = new QWidget(toolbar);
                auto* coluna = new QVBoxLayout(secao);
                coluna->setContentsMargins(4, 2, 4, 2);
                coluna->setSpacing(0);
                linha = new QHBoxLayout;
                coluna->addLayout(linha);
                if (b.Secao) {
                    auto* rotulo = new QLabel(QString::fromUtf16(b.Secao), secao);
                    rotulo->setAlignment(Qt::AlignCenter);
                    rotulo->setFont(FonteSegoeUI(7, true));
                    rotulo->setStyleSheet(QStringLiteral("color: white;"));
                    coluna->addWidget(rotulo);
                }
                toolbar->addWidget(secao);
            }
            // Acao must find every action named in the tables: its text is used for the tooltip
            // and, when the caption is null, for the button's text.
            QAction* acao = Acao(QString::fromUtf16(b.Acao));
            auto* botao = new QToolButton(secao);
            // The object name is the action name without its first two characters, so AcPDV gives
            // BtnPDV.
            botao->setObjectName(QStringLiteral("Btn") + QString::fromUtf16(b.Acao).mid(2));
            botao->setAutoRaise(true);
            botao->setText(b.Caption ? QString::fromUtf16(b.Caption) : acao->text());
            botao->setToolTip(acao->text());
            // NoFocus keeps a click from taking the keyboard away from the field that has it.
            botao->setFocusPolicy(Qt::NoFocus);
            // A click triggers the shared action, so the button does what the menu entry does.
            QObject::connect(botao, &QToolButton::clicked, acao, &QAction::trigger);
            linha->addWidget(botao);
        }
        AJanela.addToolBar(Qt::TopToolBarArea, toolbar);
        return toolbar;
    };
    barra(QStringLiteral("pnlBarraPrincipal"), kBarraPrincipal);
    // The break puts the secondary bar on a row of its own below the main one.
    AJanela.addToolBarBreak();
    barra(QStringLiteral("pnlBarraSecundaria"), kBarraSecundaria);
}

TMenusPrincipal::TRotulosStatus TMenusPrincipal::CriarBarraStatus(QMainWindow& AJanela)
{
    auto* barra = new QStatusBar(&AJanela);
    barra->setObjectName(QStringLiteral("StatusBar"));
    barra->setSizeGripEnabled(false);
    Colorir(barra, kAzulBarra, Qt::white);
    const auto rotulo = [barra](const QString& ANome) {
        auto* r = new QLabel(barra);
        r->setObjectName(ANome);
        // Each label's text is made white through its palette so that it reads on the blue bar.
        QPalette p = r->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        r->setPalette(p);
        return r;
    };
    TRotulosStatus rotulos{rotulo(QStringLiteral("LblEmpresa")), rotulo(QStringLiteral("LblUsuario")),
                           rotulo(QStringLiteral("lblStatus"))};
    // Company and user sit on the left, where temporary messages can cover them; lblStatus is
    // permanent on the right and stays visible.
    barra->addWidget(rotulos.LblEmpresa);
    barra->addWidget(rotulos.LblUsuario);
    barra->addPermanentWidget(rotulos.lblStatus);
    AJanela.setStatusBar(barra);
    return rotulos;
}

QList<QAction*> TMenusPrincipal::CriarAcoesInativas(QObject* AOwner)
{
    QList<QAction*> acoes;
    for (const TAcaoInativa& inativa : kAcoesInativas) {
        // Owned by AOwner, named so the lookup can find it, and disabled.
        auto* acao = new QAction(QString::fromUtf16(inativa.Caption), AOwner);
        acao->setObjectName(QString::fromUtf16(inativa.Nome));
        acao->setEnabled(false);
        acoes.append(acao);
    }
    return acoes;
}
