/*
 * Builds the card instalment dialog and relays between its widgets and
 * TFrmGerarParcelaCartaoLogica. Abrir loads the choices and the "Fatura" grid, which has one row
 * per card NSU. Selecting a row sets the logic's NSUSelecionado and refills the "Parcelas" grid
 * with that card's rows. Parcelar and Gravar first copy the combo boxes and the NSU edit into the
 * logic through LerEscolhas; every action then redraws the grids from the database. FMostrando is
 * raised while a grid is refilled, so the change signals fired by that filling neither write nor
 * redraw.
 */
#include "pos/pagamento/TFrmGerarParcelaCartao.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "pos/pagamento/JanelasPagamento.h"

TFrmGerarParcelaCartao::TFrmGerarParcelaCartao(TdmConexao& conexao, QWidget* AOwner) : QDialog(AOwner), FLogica(conexao)
{
    setObjectName(QStringLiteral("FrmGerarParcelaCartao"));
    setWindowTitle(QStringLiteral("Cartão de Crédito ou Debito | Parcelas"));
    // The window has no title-bar close button. Leaving goes through Esc or "Sair", and both reach
    // the overridden reject.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setModal(true);
    cbFormaPagto = new QComboBox(this);
    cbFormaPagto->setObjectName(QStringLiteral("cbFormaPagto"));
    cbBandeira = new QComboBox(this);
    cbBandeira->setObjectName(QStringLiteral("cbBandeira"));
    EditNSU = new QLineEdit(this);
    EditNSU->setObjectName(QStringLiteral("EditNSU"));
    GridFatura = JanelasPagamento::Grade(this, QStringLiteral("GridFatura"),
                                         {QStringLiteral("Qtd Par."), QStringLiteral("Tipo"), QStringLiteral("Bandeira"),
                                          QStringLiteral("NSU"), QStringLiteral("Valor")});
    // Card summaries are read-only. In GridParcelas only the due-date column stays editable, set
    // per item in MostrarParcelas.
    GridFatura->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridParcelas = JanelasPagamento::Grade(this, QStringLiteral("GridParcelas"),
                                           {QStringLiteral("Parcela"), QStringLiteral("Data do Crédito"),
                                            QStringLiteral("Valor Parcela")});
    PgFatura = new QTabWidget(this);
    PgFatura->setObjectName(QStringLiteral("PgFatura"));
    PgFatura->addTab(GridFatura, QStringLiteral("Fatura"));
    PgFatura->addTab(GridParcelas, QStringLiteral("Parcelas"));
    btnParcelar = new QPushButton(QStringLiteral("Parcelar (F3)"), this);
    btnParcelar->setObjectName(QStringLiteral("btnParcelar"));
    btnGravar = new QPushButton(QStringLiteral("Gravar (F5)"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnExcluir = new QPushButton(QStringLiteral("Excluir Parcelas (F11)"), this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Tipo de Pagamento"), this));
    esquerda->addWidget(cbFormaPagto);
    esquerda->addWidget(new QLabel(QStringLiteral("Selecione a Bandeira do Cartão"), this));
    esquerda->addWidget(cbBandeira);
    esquerda->addWidget(new QLabel(QStringLiteral("NSU"), this));
    esquerda->addWidget(EditNSU);
    esquerda->addStretch();
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(esquerda);
    corpo->addWidget(PgFatura, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {btnParcelar, btnGravar, btnExcluir, btnSair})
    {
        // Without auto-default, Enter in an input does not press a button. The event filter then
        // turns Enter into a focus move.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo);
    layout->addLayout(botoes);
    resize(820, 400);
    // Only these three inputs get the Enter-to-next behaviour; the grids keep their own Enter
    // handling.
    for (QWidget* w : {static_cast<QWidget*>(cbFormaPagto), static_cast<QWidget*>(cbBandeira), static_cast<QWidget*>(EditNSU)})
        w->installEventFilter(this);

    // Esc needs no shortcut here: QDialog already routes it to reject.
    JanelasPagamento::Tecla(this, QStringLiteral("acParcelar"), QKeySequence(Qt::Key_F3), [this] { ParcelarClick(); });
    JanelasPagamento::Tecla(this, QStringLiteral("acGravar"), QKeySequence(Qt::Key_F5), [this] { GravarClick(); });
    JanelasPagamento::Tecla(this, QStringLiteral("acExcluir"), QKeySequence(Qt::Key_F11), [this] { ExcluirClick(); });
    connect(btnParcelar, &QPushButton::clicked, this, &TFrmGerarParcelaCartao::ParcelarClick);
    connect(btnGravar, &QPushButton::clicked, this, &TFrmGerarParcelaCartao::GravarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TFrmGerarParcelaCartao::ExcluirClick);
    // "Sair" goes through the overridden reject, so the logic's Sair check applies to it as it
    // does to Esc.
    connect(btnSair, &QPushButton::clicked, this, &TFrmGerarParcelaCartao::reject);
    // The first argument is the new current row, and column 3 holds the NSU. The FMostrando guard
    // ignores the setCurrentCell calls that MostrarFaturas makes while filling the grid.
    connect(GridFatura, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (FMostrando || linha < 0 || !GridFatura->item(linha, 3))
            return;
        FLogica.NSUSelecionado = GridFatura->item(linha, 3)->text();
        MostrarParcelas();
    });
    // Only due-date edits are written. A text that does not parse as dd/MM/yyyy, such as
    // 99/99/9999, stores nothing, and the redraw puts the stored date back.
    connect(GridParcelas, &QTableWidget::cellChanged, this, [this](int linha, int coluna) {
        if (FMostrando || coluna != 1)
            return;
        const QDate data = QDate::fromString(GridParcelas->item(linha, 1)->text(), QStringLiteral("dd/MM/yyyy"));
        // The row's CODIGO is taken from the UserRole data stored in column 0 by MostrarParcelas.
        if (data.isValid())
            FLogica.AlterarVencimento(GridParcelas->item(linha, 0)->data(Qt::UserRole).toInt(), data);
        MostrarParcelas();
    });
}

void TFrmGerarParcelaCartao::Abrir(Currency aValorReceber, int aIDVenda, const QString& aTipo)
{
    // The inputs must be set before AoExibir, because it selects the first card by FIDVenda.
    FLogica.FValorReceber = aValorReceber;
    FLogica.FIDVenda = aIDVenda;
    FLogica.FTipo = aTipo;
    FLogica.AoExibir();
    setWindowTitle(FLogica.Titulo());
    cbFormaPagto->clear();
    // The blank first entry carries 0, so with no method chosen Parcelar asks for one.
    cbFormaPagto->addItem(QString(), 0);
    for (const TOpcaoCodigoNome& f : FLogica.FormasPagto())
        cbFormaPagto->addItem(f.NOME, f.CODIGO);
    cbBandeira->clear();
    // The combo lists the brands in FBandeiras order. LerEscolhas passes the combo index on as
    // IndiceBandeira, which only works while the two orders match.
    for (const TBandeiraCartao& b : FLogica.Bandeiras())
        cbBandeira->addItem(b.BANDEIRA, b.ID);
    PgFatura->setCurrentIndex(0);
    MostrarFaturas();
    cbFormaPagto->setFocus();
}

void TFrmGerarParcelaCartao::LerEscolhas()
{
    FLogica.IDFormaPagto = cbFormaPagto->currentData().toInt();
    FLogica.IndiceBandeira = cbBandeira->currentIndex();
    FLogica.NSU = EditNSU->text();
}

void TFrmGerarParcelaCartao::MostrarFaturas()
{
    // This blocks the currentCellChanged handler while items and the current cell are reset. The
    // parcel grid is refreshed explicitly at the end instead.
    FMostrando = true;
    const QList<TFaturaCartao> faturas = FLogica.Faturas();
    GridFatura->setRowCount(static_cast<int>(faturas.size()));
    for (int i = 0; i < faturas.size(); ++i)
    {
        const TFaturaCartao& f = faturas[i];
        const QString textos[] = {QString::number(f.quantidade), f.tipo, f.bandeira, f.nsu, f.valor.toText(2)};
        for (int j = 0; j < 5; ++j)
            GridFatura->setItem(i, j, new QTableWidgetItem(textos[j]));
        // The card kept in NSUSelecionado becomes the highlighted row again after each redraw.
        if (f.nsu == FLogica.NSUSelecionado)
            GridFatura->setCurrentCell(i, 0);
    }
    FMostrando = false;
    MostrarParcelas();
}

// Shows the rows of NSUSelecionado: the document and the value are locked, and the CODIGO rides
// along in column 0 so date edits can find their row.
void TFrmGerarParcelaCartao::MostrarParcelas()
{
    FMostrando = true;
    const QList<TParcelaCartao> parcelas = FLogica.Parcelas(FLogica.NSUSelecionado);
    GridParcelas->setRowCount(static_cast<int>(parcelas.size()));
    for (int i = 0; i < parcelas.size(); ++i)
    {
        auto* doc = new QTableWidgetItem(parcelas[i].DOCUMENTO);
        doc->setFlags(doc->flags() & ~Qt::ItemIsEditable);
        doc->setData(Qt::UserRole, parcelas[i].CODIGO);
        GridParcelas->setItem(i, 0, doc);
        GridParcelas->setItem(i, 1, new QTableWidgetItem(parcelas[i].VENCIMENTO.toString(QStringLiteral("dd/MM/yyyy"))));
        auto* valor = new QTableWidgetItem(parcelas[i].VALOR.toText(2));
        valor->setFlags(valor->flags() & ~Qt::ItemIsEditable);
        GridParcelas->setItem(i, 2, valor);
    }
    FMostrando = false;
}

void TFrmGerarParcelaCartao::ParcelarClick()
{
    LerEscolhas();
    bool focoForma = false;
    // The pointer reports whether the refusal was about the payment method, so focus can return to
    // that box.
    FLogica.Parcelar(&focoForma);
    if (focoForma)
        cbFormaPagto->setFocus();
    // The grids are redrawn after success and after a refusal alike.
    MostrarFaturas();
}

void TFrmGerarParcelaCartao::GravarClick()
{
    LerEscolhas();
    // accept closes without passing through reject, so the Sair check does not apply on this path.
    if (FLogica.Gravar())
        accept();
}

void TFrmGerarParcelaCartao::ExcluirClick()
{
    FLogica.ExcluirParcelas();
    MostrarFaturas();
}

void TFrmGerarParcelaCartao::reject()
{
    // When Sair refuses, the dialog stays open.
    if (FLogica.Sair())
        QDialog::reject();
}

bool TFrmGerarParcelaCartao::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::KeyPress)
    {
        // Return and Enter move focus to the next input and are consumed, so they never reach the
        // dialog's default-button handling.
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
        {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}

Currency TFrmGerarParcelaCartao::Executar(TdmConexao& conexao, QWidget* AOwner, Currency aValorReceber, int aIDVenda,
                                          const QString& aTipo)
{
    TFrmGerarParcelaCartao janela(conexao, AOwner);
    janela.Abrir(aValorReceber, aIDVenda, aTipo);
    janela.exec();
    // "DEBITO" returns the debit total and any other kind returns the credit total. LerTotais
    // fills both totals in Gravar, Sair and ExcluirParcelas.
    return aTipo == QLatin1String("DEBITO") ? janela.Logica().FValorDebito : janela.Logica().FValorCredito;
}
