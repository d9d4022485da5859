/*
 * Edits payment methods in the base register, with a grid of instalment days beside the form that
 * is backed by its own EditBuffer (QryDias) and filtered by the method's CODIGO. TGradePrazos only
 * shows the buffer's DIAS values and turns focus, typing and keys into signals. The form's
 * handlers run each signal through Passo and decide when the method is stored and when a day row
 * is inserted, edited, posted or removed. Each time QryDias opens, the grid rebuilds through the
 * opened signal, so reopening the buffer is also how the view refreshes. FCarregando marks a
 * rebuild in progress, so the item changes and row moves it makes raise no day, row-left or entry
 * signals.
 */
#include "finance/cadastros/TFrmCadFormaPagto.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoMarcador.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "finance/cadastros/TTiposPagamento.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"

// --- The grid "Prazos" -----------------------------------------------------------------------

TGradePrazos::TGradePrazos(EditBuffer* ADias, QWidget* AParent) : QTableWidget(0, 1, AParent), FDias(ADias)
{
    setHorizontalHeaderLabels({QStringLiteral("Dias")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Tab moves the focus out of the grid instead of between cells, so it reaches focusOutEvent
    // and raises LinhaDeixada.
    setTabKeyNavigation(false);
    connect(this, &QTableWidget::itemChanged, this, &TGradePrazos::ItemAlterado);
    // setCurrentCell in Carregar and NovaLinha also fires this signal; FCarregando silences those
    // calls, and comparing rows ignores moves that stay on the same row.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int ALinha, int, int AAnterior, int) {
        if (!FCarregando && ALinha != AAnterior)
            Q_EMIT LinhaDeixada();
    });
    // AbrirDias closes and reopens the buffer, so every reopen rebuilds the rows here.
    connect(FDias, &EditBuffer::opened, this, &TGradePrazos::Carregar);
}

// The rows are rebuilt from scratch and the previous row is restored, clamped to what is there
// now. For example, row 4 selected with 3 days left gives qBound(0, 4, 2) = 2, and no row (-1)
// gives 0. A closed buffer leaves the grid empty.
void TGradePrazos::Carregar()
{
    FCarregando = true;
    const int atual = currentRow();
    setRowCount(0);
    if (FDias->isOpen()) {
        // Values are read through the buffer's model by column name, so the grid shows only DIAS,
        // in the buffer's order.
        const int colunaDias = FDias->model().columnIndex(QStringLiteral("DIAS"));
        setRowCount(FDias->rowCount());
        for (int i = 0; i < FDias->rowCount(); ++i) {
            auto* item = new QTableWidgetItem(FDias->model().data(FDias->model().index(i, colunaDias)).toString());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(i, 0, item);
        }
    }
    if (rowCount() > 0)
        setCurrentCell(qBound(0, atual, rowCount() - 1), 0);
    FCarregando = false;
}

// LinhaDeixada is sent while FCarregando is still false, so the form posts and reopens QryDias,
// and the rows are rebuilt, before the blank row is appended after them.
void TGradePrazos::NovaLinha()
{
    // A day still pending is posted first (the rows are shown again).
    Q_EMIT LinhaDeixada();
    FCarregando = true;
    const int linha = rowCount();
    // The new row's index equals the buffer's row count, which ItemAlterado turns into -1, meaning
    // a new day.
    insertRow(linha);
    auto* item = new QTableWidgetItem();
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setItem(linha, 0, item);
    setCurrentCell(linha, 0);
    // The flag is cleared before editItem so the text typed in the editor does reach ItemAlterado.
    FCarregando = false;
    editItem(item);
}

void TGradePrazos::ItemAlterado(QTableWidgetItem* AItem)
{
    if (FCarregando)
        return;
    bool ok = false;
    // Text that is not a whole number, including an empty cell, is dropped without a signal, so
    // the buffer keeps its value.
    const int dias = AItem->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    // A row inside the buffer's rows asks for that row to be edited; the appended blank row asks
    // for an insert. For example, with 3 days the new row is index 3, which gives -1.
    const int linha = AItem->row() < FDias->rowCount() ? AItem->row() : -1;
    Q_EMIT DiaDigitado(linha, dias);
}

void TGradePrazos::focusInEvent(QFocusEvent* AEvento)
{
    QTableWidget::focusInEvent(AEvento);
    // Focus from a closing popup is not a real entry. Entrou leads to GradePrazosEnter, which may
    // store the method, so it is also skipped while rows are being rebuilt.
    if (AEvento->reason() != Qt::PopupFocusReason && !FCarregando)
        Q_EMIT Entrou();
}

void TGradePrazos::focusOutEvent(QFocusEvent* AEvento)
{
    QTableWidget::focusOutEvent(AEvento);
    // The cell's own editor takes the focus while a day is typed.
    if (state() != QAbstractItemView::EditingState && AEvento->reason() != Qt::PopupFocusReason)
        Q_EMIT LinhaDeixada();
}

void TGradePrazos::keyPressEvent(QKeyEvent* AEvento)
{
    // Keys are only intercepted outside editing, so Insert, Down and Delete typed inside a cell
    // editor still reach the editor.
    if (state() != QAbstractItemView::EditingState) {
        if (AEvento->key() == Qt::Key_Insert ||
            (AEvento->key() == Qt::Key_Down && currentRow() >= rowCount() - 1)) {
            NovaLinha();
            return;
        }
        if (AEvento->key() == Qt::Key_Delete && currentRow() >= 0) {
            // The grid removes nothing itself; the form decides, and Carregar then shows the
            // result.
            Q_EMIT ExcluirPedido(currentRow());
            return;
        }
    }
    QTableWidget::keyPressEvent(AEvento);
}

// --- The register ----------------------------------------------------------------------------

template <class F>
void TFrmCadFormaPagto::Passo(const char* AContexto, F&& APasso)
{
    // Any std::exception from the step is reported under the given context name. The grid is then
    // rebuilt from the buffer, so a typed value that failed is not left on screen.
    try {
        APasso();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QString::fromLatin1(AContexto));
        GridPrazos->Carregar();
    }
}

TFrmCadFormaPagto::TFrmCadFormaPagto(QWidget* AOwner)
    : TfrmBaseCadastro(AOwner), QryDias(new EditBuffer(ConexaoDoPrograma(), this))
{
    setObjectName(QStringLiteral("FrmCadFormaPagto"));
    setWindowTitle(QStringLiteral("Cadastro Forma de Pagamento"));
    // The list searches NOME through the condition CondicaoBuscaTexto builds for the PROCURAR
    // parameter, ordered by name.
    QryCadastro->setSql(QStringLiteral("SELECT * FROM CAD_FORMAPAGTO\nWHERE (%1)\n/*where*/\nORDER BY NOME")
                            .arg(CondicaoBuscaTexto(QStringLiteral("NOME"), QStringLiteral("PROCURAR"))));
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 70},
                         {QStringLiteral("NOME"), QStringLiteral("Descrição"), 300},
                         {QStringLiteral("TIPO_PAGAMENTO"), QStringLiteral("Tipo de pagamento"), 160}});

    // The detail rows are ordered by DIAS, so a posted day takes its sorted place after the
    // reopen.
    QryDias->setSql(QStringLiteral("select CODIGO, DIAS, DIA_FIXO, ID FROM CAD_FORMAPAGTODIAS\n"
                                   "WHERE CODIGO = :CODIGO\n"
                                   "ORDER BY DIAS"));
    QryDias->setTable(QStringLiteral("CAD_FORMAPAGTODIAS"), QStringLiteral("ID"));
    // Runs before every open of the days. A method not yet stored has a null CODIGO, and in SQL
    // CODIGO = NULL matches no row, so the grid comes up empty.
    QryDias->setBeforeOpen([this](EditBuffer& ADias) {
        const Field codigo = QryCadastro->hasField(QStringLiteral("CODIGO")) ? QryCadastro->field(QStringLiteral("CODIGO"))
                                                                              : Field();
        if (codigo.isNull())
            ADias.param(QStringLiteral("CODIGO")).setNull();
        else
            ADias.param(QStringLiteral("CODIGO")).setInteger(codigo.asInteger());
    });

    auto* principal = new QHBoxLayout(AreaCadastro());
    auto* layout = new QFormLayout;
    principal->addLayout(layout, 3);
    edtCodigo = new TCampoTexto(AreaCadastro());
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->Ligar(QryCadastro, QStringLiteral("CODIGO"));
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtNome = new TCampoTexto(AreaCadastro());
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->DefinirMaiusculas(true);
    edtNome->Ligar(QryCadastro, QStringLiteral("NOME"));
    rgAtivo = new TCampoOpcoes(QString(), AreaCadastro());
    rgAtivo->setObjectName(QStringLiteral("rgAtivo"));
    rgAtivo->DefinirColunas(2);
    rgAtivo->AdicionarItem(QStringLiteral("Ativado"), QStringLiteral("SIM"));
    rgAtivo->AdicionarItem(QStringLiteral("Desativado"), QStringLiteral("NAO"));
    rgAtivo->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    cbTipoPagamento = new TCampoLista(AreaCadastro());
    cbTipoPagamento->setObjectName(QStringLiteral("cbTipoPagamento"));
    // Every kind in kTiposPagamento is offered, caption and stored value both converted from their
    // UTF-16 views.
    for (const TTipoPagamento& tipo : kTiposPagamento)
        cbTipoPagamento->AdicionarItem(QString::fromUtf16(tipo.Rotulo.data(), qsizetype(tipo.Rotulo.size())),
                                       QString::fromUtf16(tipo.Valor.data(), qsizetype(tipo.Valor.size())));
    cbTipoPagamento->Ligar(QryCadastro, QStringLiteral("TIPO_PAGAMENTO"));
    edtAcrescimo = new TCampoNumero(AreaCadastro());
    edtAcrescimo->setObjectName(QStringLiteral("edtAcrescimo"));
    edtAcrescimo->DefinirFormato(QStringLiteral("0.0000"));
    edtAcrescimo->Ligar(QryCadastro, QStringLiteral("ACRESCIMO"));
    edtDesconto = new TCampoNumero(AreaCadastro());
    edtDesconto->setObjectName(QStringLiteral("edtDesconto"));
    edtDesconto->DefinirFormato(QStringLiteral("0.0000"));
    edtDesconto->Ligar(QryCadastro, QStringLiteral("DESCONTO"));
    edtDiaFixo = new TCampoNumero(AreaCadastro());
    edtDiaFixo->setObjectName(QStringLiteral("edtDiaFixo"));
    // The fixed due day only accepts 0 to 31.
    edtDiaFixo->setValidator(new QIntValidator(0, 31, edtDiaFixo));
    edtDiaFixo->Ligar(QryCadastro, QStringLiteral("VENCIMENTO_DIA"));
    edtParcelaMinima = new TCampoNumero(AreaCadastro());
    edtParcelaMinima->setObjectName(QStringLiteral("edtParcelaMinima"));
    edtParcelaMinima->DefinirFormato(QStringLiteral("0.00"));
    edtParcelaMinima->Ligar(QryCadastro, QStringLiteral("PARCELAMINIMA"));
    rgCentavos = new TCampoOpcoes(QStringLiteral("Centavos"), AreaCadastro());
    rgCentavos->setObjectName(QStringLiteral("rgCentavos"));
    rgCentavos->DefinirColunas(2);
    rgCentavos->AdicionarItem(QStringLiteral("Primeira Parcela"), QStringLiteral("P"));
    rgCentavos->AdicionarItem(QStringLiteral("Última Parcela"), QStringLiteral("U"));
    rgCentavos->Ligar(QryCadastro, QStringLiteral("ARREDONDAR"));
    chkArredondar = new TCampoMarcador(QStringLiteral("Arredondar"), AreaCadastro());
    chkArredondar->setObjectName(QStringLiteral("chkArredondar"));
    chkArredondar->Ligar(QryCadastro, QStringLiteral("ARRED_SN"));
    layout->addRow(QStringLiteral("Código:"), edtCodigo);
    layout->addRow(QStringLiteral("Descrição:"), edtNome);
    layout->addRow(rgAtivo);
    layout->addRow(QStringLiteral("Tipo de pagamento"), cbTipoPagamento);
    layout->addRow(QStringLiteral("Acréscimo %:"), edtAcrescimo);
    layout->addRow(QStringLiteral("Desconto %:"), edtDesconto);
    layout->addRow(QStringLiteral("Dia fixo"), edtDiaFixo);
    layout->addRow(QStringLiteral("Parcela Minima"), edtParcelaMinima);
    layout->addRow(rgCentavos);
    layout->addRow(QString(), chkArredondar);

    auto* grupoPrazos = new QGroupBox(QStringLiteral("Prazos"), AreaCadastro());
    grupoPrazos->setObjectName(QStringLiteral("GroupBoxPrazos"));
    auto* layoutPrazos = new QVBoxLayout(grupoPrazos);
    GridPrazos = new TGradePrazos(QryDias, grupoPrazos);
    GridPrazos->setObjectName(QStringLiteral("GridPrazos"));
    layoutPrazos->addWidget(GridPrazos);
    principal->addWidget(grupoPrazos, 1);

    connect(GridPrazos, &TGradePrazos::Entrou, this, [this] { Passo("GridPrazosEnter", [this] { GradePrazosEnter(); }); });
    // The inner lambda captures the arguments by reference, which holds because Passo runs it at
    // once.
    connect(GridPrazos, &TGradePrazos::DiaDigitado, this,
            [this](int ALinha, int ADias) { Passo("GridPrazosDia", [&] { DigitarDia(ALinha, ADias); }); });
    connect(GridPrazos, &TGradePrazos::LinhaDeixada, this, [this] { Passo("GridPrazosPost", [this] { PostarDia(); }); });
    connect(GridPrazos, &TGradePrazos::ExcluirPedido, this,
            [this](int ALinha) { Passo("GridPrazosExcluir", [&] { ExcluirDia(ALinha); }); });
    // The days follow the method shown.
    connect(QryCadastro, &EditBuffer::currentChanged, this, [this] {
        // The days are reloaded for the new method only while no day row is being inserted or
        // edited, so a pending day is not dropped.
        if (QryDias->state() == EditBuffer::State::Browse)
            Passo("AbrirDias", [this] { AbrirDias(); });
    });
    // First load of the days, for whichever method is current when the form is built.
    AbrirDias();
}

TFrmCadFormaPagto::~TFrmCadFormaPagto()
{
    disconnect(GridPrazos, nullptr, this, nullptr);
}

void TFrmCadFormaPagto::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_FORMAPAGTO");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

bool TFrmCadFormaPagto::ValidarCampos()
{
    // A name of blanks only counts as empty, because it is trimmed. The error is thrown rather
    // than returned, so a caller such as Passo reports it.
    if (QryCadastro->field(QStringLiteral("NOME")).asString().trimmed().isEmpty()) {
        edtNome->setFocus(Qt::OtherFocusReason);
        throw InvalidArgumentError(QStringLiteral("Descrição Obrigatorio!"));
    }
    return TfrmBaseCadastro::ValidarCampos();
}

void TFrmCadFormaPagto::QryCadastroNewRecord()
{
    // Defaults for a new method. DESCONTO and the fixed day are left unset.
    QryCadastro->setValue(QStringLiteral("ACRESCIMO"), 0);
    QryCadastro->setValue(QStringLiteral("ARREDONDAR"), QStringLiteral("P"));
    QryCadastro->setValue(QStringLiteral("ARRED_SN"), QStringLiteral("NAO"));
    QryCadastro->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    QryCadastro->setValue(QStringLiteral("DATA_CADASTRO"), Clock::today());
}

void TFrmCadFormaPagto::AbrirDias()
{
    // A day being typed stays until it is posted or cancelled.
    if (QryDias->isEditing())
        return;
    // Closing first makes the open run the BeforeOpen step again, so the CODIGO parameter is read
    // anew and the opened signal rebuilds the grid.
    QryDias->close();
    QryDias->open();
}

void TFrmCadFormaPagto::GradePrazosEnter()
{
    // Stored already and unchanged (the focus coming back from a cell): nothing to post.
    if (!QryCadastro->isEditing() ||
        (QryCadastro->state() == EditBuffer::State::Edit && !QryCadastro->isModified()))
        return;
    // An empty description throws here, so the method is not posted and the days stay closed.
    if (!ValidarCampos())
        return;
    // The post stores the method so the days can be filtered by its CODIGO; edit() afterwards
    // keeps the save and cancel buttons meaningful.
    QryCadastro->post();
    // The method stays in the framework's editing: saving it later writes what else changes.
    QryCadastro->edit();
    // The reopen picks up the CODIGO of the method just stored.
    AbrirDias();
}

void TFrmCadFormaPagto::DigitarDia(int ALinha, int ADias)
{
    // A method still being inserted is stored first, so a day typed right away has a CODIGO to
    // attach to.
    if (QryCadastro->state() == EditBuffer::State::Insert)
        GradePrazosEnter();
    // If there is still no CODIGO, the typed day is dropped and the grid keeps the text until it
    // is rebuilt.
    if (!QryCadastro->hasField(QStringLiteral("CODIGO")) || QryCadastro->field(QStringLiteral("CODIGO")).isNull())
        return;
    // A pending row keeps receiving values whatever ALinha says. For example, typing 30 and then
    // 45 before leaving the row leaves one pending row with 45.
    if (!QryDias->isEditing()) {
        if (ALinha < 0) {
            QryDias->insert();
        } else {
            QryDias->setCurrentRow(ALinha);
            QryDias->edit();
        }
    }
    QryDias->setValue(QStringLiteral("DIAS"), ADias);
}

void TFrmCadFormaPagto::PostarDia()
{
    if (!QryDias->isEditing())
        return;
    // CODIGO is set at post time, so a row inserted before the method was stored still gets its
    // code.
    QryDias->setValue(QStringLiteral("CODIGO"), QryCadastro->field(QStringLiteral("CODIGO")).asInteger());
    QryDias->post();
    // The reopen re-sorts by DIAS. For example, days 30 and 60 plus a new 15 show as 15, 30, 60.
    AbrirDias();
}

void TFrmCadFormaPagto::CancelarDia()
{
    if (QryDias->isEditing())
        QryDias->cancel();
    // The rebuild removes a typed but cancelled value from the grid.
    GridPrazos->Carregar();
}

void TFrmCadFormaPagto::ExcluirDia(int ALinha)
{
    // Nothing is removed while a day is pending, or for the appended blank row (index equal to the
    // row count) or an index outside the buffer's rows.
    if (QryDias->isEditing() || ALinha < 0 || ALinha >= QryDias->rowCount())
        return;
    QryDias->setCurrentRow(ALinha);
    QryDias->remove();
    GridPrazos->Carregar();
}

void TFrmCadFormaPagto::btnSalvarClick()
{
    // The framework's save runs first, so a failing method save leaves the pending day unposted.
    TfrmBaseCadastro::btnSalvarClick();
    PostarDia();
}

void TFrmCadFormaPagto::btnCancelarClick()
{
    // The pending day is cancelled after the framework's cancel, and the grid then shows the
    // buffer again.
    TfrmBaseCadastro::btnCancelarClick();
    CancelarDia();
}
