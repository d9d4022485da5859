/*
 * The sale's payment screen over TFrmPgtoPDVLogica. The constructor pairs each button with a
 * function-key QAction and routes both through Executar, which runs one step of the logic. The
 * logic keeps every amount; the window paints them only when the logic's AoAtualizar calls
 * Mostrar. InstalarDialogos lends the logic the real dialogs. Exibir loads the sale before showing
 * anything. FormCloseQuery lets the window close only once the logic's Resultado has left Aberta.
 */
#include "pos/pagamento/TFrmPgtoPDV.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/TdmConexao.h"
#include "platform/ui/WindowFocus.h"
#include "pos/pagamento/TFrmGeraParcelasPDV.h"
#include "pos/pagamento/TFrmGerarParcelaCartao.h"
#include "pos/pagamento/TFrmPagamentoPIXPDV.h"
#include "pos/pagamento/TFrmReceberChequePDV.h"
#include "pos/pagamento/TFrmRecebimento.h"

namespace
{
// A box of the screen: its caption over its amount.
QWidget* Caixa(QWidget* pai, const QString& nome, const QString& titulo, QLabel*& valor)
{
    auto* painel = new QWidget(pai);
    painel->setObjectName(nome);
    auto* layout = new QVBoxLayout(painel);
    layout->addWidget(new QLabel(titulo, painel));
    valor = new QLabel(painel);
    // The label's name comes from the panel's name after its first three characters: "pnlAPagar"
    // gives "lblAPagar".
    valor->setObjectName(QStringLiteral("lbl") + nome.mid(3));
    QFont fonte = valor->font();
    fonte.setPointSize(fonte.pointSize() + 8);
    fonte.setBold(true);
    valor->setFont(fonte);
    valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(valor);
    return painel;
}
} // namespace

TFrmPgtoPDV::TFrmPgtoPDV(TdmConexao& conexao, QWidget* AOwner) : TfrmUniversal(AOwner), FLogica(conexao)
{
    setObjectName(QStringLiteral("FrmPgtoPDV"));
    setWindowTitle(QStringLiteral("Fecharmento da Venda"));
    // botao is a reference to the member pointer, so the loop assigns btnDinheiro and the others
    // directly. passo is null only for F11, whose key and button run different steps.
    struct Botao
    {
        QPushButton*& botao;
        const char* nome;
        const char* titulo;
        Qt::Key tecla;
        void (TFrmPgtoPDVLogica::*passo)();
    };
    const Botao botoes[] = {
        {btnDinheiro, "btnDinheiro", " F1 - Dinheiro", Qt::Key_F1, &TFrmPgtoPDVLogica::ReceberDinheiro},
        {btnDebito, "btnDebito", " F2 - Cartão Débito", Qt::Key_F2, &TFrmPgtoPDVLogica::ReceberDebito},
        {btnCredito, "btnCredito", " F3 - Cartão Crédito", Qt::Key_F3, &TFrmPgtoPDVLogica::ReceberCredito},
        {btnParcelar, "btnParcelar", "F4 - Parcelar (Crediário)", Qt::Key_F4, &TFrmPgtoPDVLogica::ReceberParcelado},
        {btnConcluir, "btnConcluir", "F5 - Concluir Venda", Qt::Key_F5, &TFrmPgtoPDVLogica::ConcluirPagamento},
        {btnCheque, "btnCheque", "F6 - Cheque (Crediário)", Qt::Key_F6, &TFrmPgtoPDVLogica::ReceberCheque},
        {btnPIX, "btnPIX", "F7 - PIX", Qt::Key_F7, &TFrmPgtoPDVLogica::PagarPIX},
        {btnLimpar, "btnLimpar", "F11 - Limpar pagamentos", Qt::Key_F11, nullptr},
    };
    auto* coluna = new QVBoxLayout;
    for (const Botao& b : botoes)
    {
        b.botao = new QPushButton(QString::fromUtf8(b.titulo), this);
        b.botao->setObjectName(QString::fromLatin1(b.nome));
        b.botao->setAutoDefault(false);
        b.botao->setFocusPolicy(Qt::NoFocus);
        b.botao->setMinimumHeight(40);
        coluna->addWidget(b.botao);
        auto* acao = new QAction(QString::fromUtf8(b.titulo).trimmed(), this);
        // "btnDinheiro" gives the action "acDinheiro".
        acao->setObjectName(QStringLiteral("ac") + QString::fromLatin1(b.nome).mid(3));
        acao->setShortcut(QKeySequence(b.tecla));
        // The key fires only while this window or a widget inside it has focus.
        acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(acao);
        const auto passo = b.passo;
        if (passo)
        {
            connect(acao, &QAction::triggered, this, [this, passo] { Executar(passo); });
            // The click triggers the action, so the button and the key run the same lambda.
            connect(b.botao, &QPushButton::clicked, acao, &QAction::trigger);
        }
        else
        {
            // The key clears the screen's amounts at once and asks before a recorded payment
            // goes; the button always asks.
            connect(acao, &QAction::triggered, this, [this] { Executar(&TFrmPgtoPDVLogica::TeclaLimpar); });
            connect(b.botao, &QPushButton::clicked, this, [this] { Executar(&TFrmPgtoPDVLogica::BotaoLimpar); });
        }
    }
    // Sair has no function key and no logic step; it goes to the base class's actSairExecute.
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setAutoDefault(false);
    btnSair->setFocusPolicy(Qt::NoFocus);
    coluna->addWidget(btnSair);
    coluna->addStretch();
    connect(btnSair, &QPushButton::clicked, this, &TfrmUniversal::actSairExecute);

    auto* caixas = new QGridLayout;
    caixas->addWidget(Caixa(this, QStringLiteral("pnlAPagar"), QStringLiteral("A PAGAR"), lblAPagar), 0, 0);
    caixas->addWidget(Caixa(this, QStringLiteral("pnlRecebido"), QStringLiteral("RECEBIDO"), lblRecebido), 0, 1);
    caixas->addWidget(Caixa(this, QStringLiteral("pnlReceber"), QStringLiteral("RECEBER/RESTANTE"), lblReceber), 1, 0);
    // Kept as members because Mostrar hides or shows them.
    pnlTroco = Caixa(this, QStringLiteral("pnlTroco"), QStringLiteral("TROCO"), lblTroco);
    caixas->addWidget(pnlTroco, 1, 1);
    pnlDesconto = Caixa(this, QStringLiteral("pnlDesconto"), QStringLiteral("DESCONTO"), lblDesconto);
    caixas->addWidget(pnlDesconto, 2, 0);
    mmDetalhamento = new QPlainTextEdit(this);
    mmDetalhamento->setObjectName(QStringLiteral("mmDetalhamento"));
    mmDetalhamento->setReadOnly(true);
    mmDetalhamento->setFocusPolicy(Qt::NoFocus);
    // A fixed-width font lines up the memo's right-justified amount columns.
    mmDetalhamento->setFont(QFont(QStringLiteral("Monospace")));
    auto* direita = new QVBoxLayout;
    direita->addLayout(caixas);
    direita->addWidget(new QLabel(QStringLiteral(" [Detalhamento]"), this));
    direita->addWidget(mmDetalhamento);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(coluna);
    layout->addLayout(direita, 1);
    resize(900, 560);

    // The logic's constructor already ran AtualizarPagamentos before this callback existed, so the
    // labels stay empty until the next update (Carregar's ReabrirVenda).
    FLogica.AoAtualizar = [this] { Mostrar(); };
    InstalarDialogos();
}

void TFrmPgtoPDV::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, QStringLiteral("FrmPDV"));
}

void TFrmPgtoPDV::InstalarDialogos()
{
    // The dialog's optional result becomes zero in the logic when it is empty.
    FLogica.Dialogos.Recebimento = [this](const QString& titulo, bool cartao, const QString& tipo, Currency receber) {
        return TFrmRecebimento::Executar(this, titulo, cartao, tipo, receber);
    };
    FLogica.Dialogos.PIX = [this](int idVenda, const QString& info, Currency valor) {
        return TFrmPagamentoPIXPDV::ExibirPagamentoPIX(idVenda, info, valor, this);
    };
    // Card and cheque results are not returned; the logic rereads the stored totals afterwards.
    FLogica.Dialogos.Cartao = [this](Currency valor, int idVenda, const QString& tipo) {
        TFrmGerarParcelaCartao::Executar(FLogica.Conexao(), this, valor, idVenda, tipo);
    };
    FLogica.Dialogos.Parcelas = [this](Currency valor, int idVenda) {
        return TFrmGeraParcelasPDV::Executar(FLogica.Conexao(), this, valor, idVenda);
    };
    FLogica.Dialogos.Cheque = [this](Currency valor, int idVenda) {
        TFrmReceberChequePDV::Executar(FLogica.Conexao(), this, valor, idVenda);
    };
}

int TFrmPgtoPDV::Exibir(int aIDVenda)
{
    // Carregar has already warned and set Cancelada for a sale that no longer takes payments; the
    // screen is never shown.
    if (!FLogica.Carregar(aIDVenda))
        return QDialog::Rejected;
    return exec();
}

void TFrmPgtoPDV::Mostrar()
{
    lblAPagar->setText(FLogica.TextoAPagar());
    lblRecebido->setText(FLogica.TextoRecebido());
    lblReceber->setText(FLogica.TextoReceber());
    lblTroco->setText(FLogica.TextoTroco());
    lblDesconto->setText(FLogica.TextoDesconto());
    // The change and discount boxes appear only when the logic says so.
    pnlTroco->setVisible(FLogica.TrocoVisivel());
    pnlDesconto->setVisible(FLogica.DescontoVisivel());
    mmDetalhamento->setPlainText(FLogica.Memo());
}

void TFrmPgtoPDV::Executar(void (TFrmPgtoPDVLogica::*aPasso)())
{
    (FLogica.*aPasso)();
    // Only ConcluirPagamento sets Concluida. A confirmed PIX that covers the rest reaches it
    // through ReceberPIX, so the screen then closes at once.
    if (FLogica.Resultado == TFrmPgtoPDVLogica::TResultado::Concluida) {
        accept();
        return;
    }
    // The step's dialog gone, the keyboard comes back here: without a window manager nobody
    // else gives it back, and the next key (F5) would go nowhere.
    WindowFocus::giveKeyboardBack(this);
}

bool TFrmPgtoPDV::FormCloseQuery()
{
    // Closing while open asks through Sair. A refusal leaves Aberta and the close is refused. A
    // yes sets Cancelada even when clearing the recorded payments failed.
    if (FLogica.Resultado == TFrmPgtoPDVLogica::TResultado::Aberta)
        FLogica.Sair();
    return FLogica.Resultado != TFrmPgtoPDVLogica::TResultado::Aberta;
}
