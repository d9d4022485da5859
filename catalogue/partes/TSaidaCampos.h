#pragma once

// The exit checks of a register's fields. Qt cannot veto a focus change and a message box takes
// the focus itself, so a field's check is queued on its focus-out and runs once per leave, after
// the focus moved; the check gives the focus back to its field when it refuses. No check runs
// when the window only lost the focus to a dialog or popup, when the focus went to "Cancelar",
// when the record left editing or the field was hidden meanwhile, or while another check's message is open; a field
// whose check the save step runs itself is not checked when the focus went to "Salvar".

#include <functional>

#include <QHash>
#include <QObject>
#include <QPointer>

class EditBuffer;
class QWidget;

class TSaidaCampos : public QObject
{
    Q_OBJECT

public:
    TSaidaCampos(EditBuffer* ABuffer, QObject* AParent);

    void DefinirBotoes(QWidget* ACancelar, QWidget* ASalvar);
    // AVerificar runs after ACampo was left; ASalvarVerifica: the save step checks it too.
    void Vigiar(QWidget* ACampo, std::function<void()> AVerificar, bool ASalvarVerifica = false);

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    struct TVigia
    {
        std::function<void()> Verificar;
        bool SalvarVerifica = false;
    };

    void Verificar(QObject* ACampo);

    EditBuffer* FBuffer;
    QPointer<QWidget> FCancelar;
    QPointer<QWidget> FSalvar;
    QHash<const QObject*, TVigia> FVigias;
    bool FVerificando = false;
    // The field whose check is queued.
    const QObject* FPendente = nullptr;
};
