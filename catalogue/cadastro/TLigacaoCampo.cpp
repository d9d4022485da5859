#include "catalogue/cadastro/TLigacaoCampo.h"

#include <QLineEdit>

#include "platform/money/FailureLog.h"

TLigacaoCampo::TLigacaoCampo(QWidget* AEditor, std::function<void()> ACarregar)
    : QObject(AEditor), FCarregar(std::move(ACarregar))
{
}

void TLigacaoCampo::Ligar(EditBuffer* ABuffer, const QString& ACampo)
{
    for (const QMetaObject::Connection& c : std::as_const(FConexoes))
        disconnect(c);
    FConexoes.clear();
    FBuffer = ABuffer;
    FCampo = ACampo.trimmed();
    PublicarNomes();
    if (ABuffer) {
        // The buffer compares, before a save, the columns its editors write.
        ABuffer->markEdited(FCampo);
        FConexoes.append(connect(ABuffer, &EditBuffer::currentChanged, this, [this] { Carregar(); }));
        FConexoes.append(connect(ABuffer, &EditBuffer::stateChanged, this, [this] { Carregar(); }));
        FConexoes.append(connect(ABuffer, &EditBuffer::fieldChanged, this, [this](const QString& ACampoMudado) {
            if (!FGravando && ACampoMudado.compare(FCampo, Qt::CaseInsensitive) == 0)
                Carregar();
        }));
    }
    Carregar();
}

void TLigacaoCampo::NomearValor(const QVariant& AValor, const QString& ANome)
{
    const QString valor = AValor.toString();
    // A value named as it is stored needs no name.
    if (valor.isEmpty() || valor == ANome)
        return;
    FNomes.insert(valor, ANome);
    PublicarNomes();
}

void TLigacaoCampo::PublicarNomes()
{
    if (FBuffer && !FCampo.isEmpty() && !FNomes.isEmpty())
        FBuffer->model().setColumnValueNames(FCampo, FNomes);
}

bool TLigacaoCampo::Ligado() const
{
    return FBuffer && FBuffer->isOpen() && FBuffer->hasField(FCampo);
}

bool TLigacaoCampo::Editando() const
{
    // A column the program keeps (a stock balance, a key) is never typed, whatever the state.
    return Ligado() && FBuffer->isEditing() && !FBuffer->isKept(FCampo);
}

Field TLigacaoCampo::Valor() const
{
    if (!Ligado())
        return {};
    try {
        return FBuffer->field(FCampo);
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("TLigacaoCampo::Valor - ") + FCampo);
        return {};
    }
}

FieldType TLigacaoCampo::Tipo() const
{
    return Ligado() ? FBuffer->fieldType(FCampo) : FieldType::Unknown;
}

QueryModel::ColumnFormat TLigacaoCampo::Formato() const
{
    return FBuffer ? FBuffer->model().columnFormat(FCampo) : QueryModel::ColumnFormat();
}

bool TLigacaoCampo::Gravar(const QVariant& AValor)
{
    if (!Editando())
        return false;
    FGravando = true;
    bool gravou = true;
    try {
        FBuffer->setValue(FCampo, AValor);
    } catch (...) {
        // A value the column cannot take (typed text that is no number): the field keeps its own.
        FailureLog::reportCurrent(QStringLiteral("TLigacaoCampo::Gravar - ") + FCampo);
        gravou = false;
    }
    FGravando = false;
    return gravou;
}

void TLigacaoCampo::Carregar()
{
    try {
        if (FCarregar)
            FCarregar();
    } catch (...) {
        // Showing a value never stops the window.
        FailureLog::reportCurrent(QStringLiteral("TLigacaoCampo::Carregar - ") + FCampo);
    }
}

QString TLigacaoCampo::TextoSemMascara(const QLineEdit* AEdicao)
{
    const QString mascara = AEdicao->inputMask().section(QLatin1Char(';'), 0, 0);
    if (mascara.isEmpty())
        return AEdicao->text();
    // The positions of the mask that take a character (the others are literals).
    static const QString kMarcas = QStringLiteral("AaNnXx9D0dh#HBb");
    const QString exibido = AEdicao->displayText();
    const QString definicaoBranco = AEdicao->inputMask().section(QLatin1Char(';'), 1, 1);
    const QChar branco = definicaoBranco.isEmpty() ? QLatin1Char(' ') : definicaoBranco.at(0);
    QString texto;
    int posicao = 0;
    for (qsizetype i = 0; i < mascara.size() && posicao < exibido.size(); ++i) {
        const QChar c = mascara.at(i);
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            continue;
        if (c == QLatin1Char('\\')) {
            ++i;  // an escaped literal
            ++posicao;
            continue;
        }
        const QChar mostrado = exibido.at(posicao++);
        if (kMarcas.contains(c) && mostrado != branco && mostrado != QLatin1Char(' '))
            texto += mostrado;
    }
    return texto;
}
