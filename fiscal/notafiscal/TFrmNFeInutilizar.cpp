/*
 * Builds the voiding dialog: spin boxes for year, series and the first and last number, a
 * justification memo capped at 255 characters, and a coloured counter. The getters read the
 * widgets directly, so the caller must collect them after exec returns Accepted and before the
 * dialog is destroyed. BtnOkClick passes the four numbers and the memo's raw text to
 * RegrasEventosNFe::ConferirInutilizacao, together with the connection and company given to the
 * constructor. Only an empty failure message accepts the dialog.
 */
#include "fiscal/notafiscal/TFrmNFeInutilizar.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "fiscal/notafiscal/JanelaEventoNFe.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "platform/money/Clock.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// Creates a named spin box bounded to [minimo, maximo]; QSpinBox clamps any value set or typed
// into that range.
QSpinBox* spin(QWidget* pai, const char* nome, int minimo, int maximo)
{
    auto* s = new QSpinBox(pai);
    s->setObjectName(QString::fromLatin1(nome));
    s->setRange(minimo, maximo);
    return s;
}

} // namespace

TFrmNFeInutilizar::TFrmNFeInutilizar(Connection& AConexao, int AEmpresa, QWidget* AOwner)
    : QDialog(AOwner), FConexao(AConexao), FEmpresa(AEmpresa)
{
    setObjectName(QStringLiteral("FrmNFeInutilizar"));
    JanelaEventoNFe::Montar(this, QStringLiteral("Nota Fiscal | Inutilizar NF-e"), 550, 400, true);
    LblBarraTitulo = JanelaEventoNFe::Titulo(this, QStringLiteral("Nota Fiscal | Inutilizar NF-e"));
    auto* grupo = new QGroupBox(QStringLiteral("  Informe os dados da inutilização  "), this);
    auto* f = new QFormLayout(grupo);
    // The year is later set from the clock, and QSpinBox clamps it into this range, e.g. a clock
    // year of 2060 would show 2050.
    EditAno = spin(grupo, "EditAno", 2010, 2050);
    EditSerie = spin(grupo, "EditSerie", 1, 999);
    // Initial and final both start at 1, and the widgets do not tie the final number to the
    // initial one.
    EditNumInicial = spin(grupo, "EditNumInicial", 1, 999999999);
    EditNumFinal = spin(grupo, "EditNumFinal", 1, 999999999);
    f->addRow(QStringLiteral("Ano"), EditAno);
    f->addRow(QStringLiteral("Série"), EditSerie);
    f->addRow(QStringLiteral("Número Inicial"), EditNumInicial);
    f->addRow(QStringLiteral("Número Final"), EditNumFinal);
    layout()->addWidget(grupo);
    auto* moldura = new QGroupBox(QStringLiteral("  Justificativa [mínimo 15 caracteres]  "), this);
    auto* m = new QVBoxLayout(moldura);
    MemoJustificativa = new QPlainTextEdit(moldura);
    MemoJustificativa->setObjectName(QStringLiteral("MemoJustificativa"));
    m->addWidget(MemoJustificativa);
    layout()->addWidget(moldura);
    painelCaracteres = new QLabel(this);
    painelCaracteres->setObjectName(QStringLiteral("painelCaracteres"));
    layout()->addWidget(painelCaracteres);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    BtnOk = JanelaEventoNFe::Botao(this, "BtnOk", QStringLiteral("Inutilizar"));
    BtnSair = JanelaEventoNFe::Botao(this, "BtnSair", QStringLiteral("Cancelar"));
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnSair);
    static_cast<QVBoxLayout*>(layout())->addLayout(botoes);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmNFeInutilizar::BtnOkClick);
    connect(BtnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(MemoJustificativa, &QPlainTextEdit::textChanged, this, [this] {
        // At most 255 characters.
        if (MemoJustificativa->toPlainText().size() > 255) {
            // Truncating with setPlainText fires textChanged again. The second pass sees exactly
            // 255 characters and only refreshes the counter, so the nesting stops after one level.
            MemoJustificativa->setPlainText(MemoJustificativa->toPlainText().left(255));
            // setPlainText leaves the cursor at the start; moving it to the end lets typing
            // continue after the cut text.
            MemoJustificativa->moveCursor(QTextCursor::End);
        }
        AtualizarContador();
    });
    // Only the year follows the clock; series and both numbers start at 1.
    EditAno->setValue(Clock::today().year());
    EditSerie->setValue(1);
    EditNumInicial->setValue(1);
    EditNumFinal->setValue(1);
    // Setting the spin boxes does not touch the memo, so without this call the counter would stay
    // blank until the first edit.
    AtualizarContador();
    MemoJustificativa->setFocus();
}

QString TFrmNFeInutilizar::GetJustificativa() const
{
    // The caller gets the text upper-cased and trimmed, while BtnOkClick validates the memo's text
    // as typed.
    return MemoJustificativa->toPlainText().toUpper().trimmed();
}

int TFrmNFeInutilizar::GetAno() const
{
    return EditAno->value();
}

int TFrmNFeInutilizar::GetSerie() const
{
    return EditSerie->value();
}

int TFrmNFeInutilizar::GetNumeroInicial() const
{
    return EditNumInicial->value();
}

int TFrmNFeInutilizar::GetNumeroFinal() const
{
    return EditNumFinal->value();
}

void TFrmNFeInutilizar::AtualizarContador()
{
    // The 255 cap counts the raw text and this counter the trimmed text, e.g. 10 letters padded
    // with spaces still count 10.
    const int n = int(MemoJustificativa->toPlainText().trimmed().size());
    painelCaracteres->setText(QStringLiteral(" Caracteres: %1 / mínimo: 15").arg(n));
    QPalette p = painelCaracteres->palette();
    // Red below 15 and dark green from 15 on, e.g. 14 shows red and 15 green.
    p.setColor(QPalette::WindowText, n < 15 ? QColor(Qt::red) : QColor(Qt::darkGreen));
    painelCaracteres->setPalette(p);
}

void TFrmNFeInutilizar::BtnOkClick()
{
    using C = RegrasEventosNFe::TCampoInutilizacao;
    const RegrasEventosNFe::TFalhaInutilizacao f = RegrasEventosNFe::ConferirInutilizacao(
        FConexao, FEmpresa, {GetAno(), GetSerie(), GetNumeroInicial(), GetNumeroFinal(), MemoJustificativa->toPlainText()});
    // An empty message is the only pass; any other result keeps the dialog open.
    if (f.Mensagem.isEmpty()) {
        accept();
        return;
    }
    // f.Erro chooses an error box over a warning; both carry the dialog's own title.
    MessagePresenter::current().showStandardBox(f.Erro ? StandardBox::Error : StandardBox::Warning, windowTitle(), f.Mensagem,
                                                StandardButtons::Ok);
    // Focus goes to the field the failed test names; C::Nenhum leaves it where it was.
    switch (f.Foco) {
    case C::Justificativa: MemoJustificativa->setFocus(); break;
    case C::NumeroInicial: EditNumInicial->setFocus(); break;
    case C::NumeroFinal: EditNumFinal->setFocus(); break;
    case C::Serie: EditSerie->setFocus(); break;
    case C::Ano: EditAno->setFocus(); break;
    case C::Nenhum: break;
    }
}
