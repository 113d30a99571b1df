/*
 * Picks one of five fixed placeholder paragraphs by number. The number is clamped to the table and
 * the chosen text is returned as a new QString, so a caller can change its copy without touching
 * the table. Within an entry the adjacent literals are joined with nothing between them, which is
 * why words may be split across source lines; a comma after a closing quote is what ends a
 * paragraph.
 */
#include "uTextoEjemplo.h"

#include <array>

namespace {

// Placeholder paragraphs of 659, 687, 342, 698 and 964 characters.
const std::array<const char *, 5> Parrafos = {
    "Lorem ipsum dolor sit amet lorem ipsum dolor sit amet consectetur adipiscing elit, sed do "
    "eiusmod tempor incididunt ut labore et dolore, magna aliqua ut enim ad minim veniam quis n"
    "ostrud, exercitation ullamco laboris nisi ut aliquip ex ea commodo, consequat duis aute ir"
    "ure dolor in reprehenderit in voluptate, velit esse cillum dolore eu fugiat nulla pariatur"
    " excepteur, sint occaecat cupidatat non proident sunt in culpa qui, officia deserunt molli"
    "t anim id est laborum curabitur pretium, tincidunt lacus nulla gravida orci a odio nullam "
    "varius, turpis et commodo pharetra est eros bibendum elit nec, luctus magna felis sollicit"
    "udin mauris integer in nisi .",
    "Vestibulum sagittis, magna aliqua ut enim ad minim veniam quis nostrud, exercitation ullam"
    "co laboris nisi ut aliquip ex ea commodo, consequat duis aute irure dolor in reprehenderit"
    " in voluptate, velit esse cillum dolore eu fugiat nulla pariatur excepteur, sint occaecat "
    "cupidatat non proident sunt in culpa qui, officia deserunt mollit anim id est laborum cura"
    "bitur pretium, tincidunt lacus nulla gravida orci a odio nullam varius, turpis et commodo "
    "pharetra est eros bibendum elit nec, luctus magna felis sollicitudin mauris integer in mau"
    "ris eu, nibh euismod gravida duis ac tellus et risus vulputate, vehicula donec lobortis ri"
    "sus a elit etiam tempor ut, ullamcorper ligula eu tempor.",
    "Quisque ligula tortor commodo, consequat duis aute irure dolor in reprehenderit in volupta"
    "te, velit esse cillum dolore eu fugiat nulla pariatur excepteur, sint occaecat cupidatat n"
    "on proident sunt in culpa qui, officia deserunt mollit anim id est laborum curabitur preti"
    "um, tincidunt lacus nulla gravida orci a odio nullam varius, turpis et .",
    "Aliquam lacus diam pariatur excepteur, sint occaecat cupidatat non proident sunt in culpa "
    "qui, officia deserunt mollit anim id est laborum curabitur pretium, tincidunt lacus nulla "
    "gravida orci a odio nullam varius, turpis et commodo pharetra est eros bibendum elit nec, "
    "luctus magna felis sollicitudin mauris integer in mauris eu, nibh euismod gravida duis ac "
    "tellus et risus vulputate, vehicula donec lobortis risus a elit etiam tempor ut, ullamcorp"
    "er ligula eu tempor congue eros est euismod turpis, id tincidunt sapien risus a quam maece"
    "nas fermentum consequat, mi donec fermentum pellentesque malesuada nulla a mi duis, sapien"
    " sem aliquet nec commodo eget consequat quis neque, aliquam nisi ni.",
    "Aenean ac ullamcorper felis laborum curabitur pretium, tincidunt lacus nulla gravida orci "
    "a odio nullam varius, turpis et commodo pharetra est eros bibendum elit nec, luctus magna "
    "felis sollicitudin mauris integer in mauris eu, nibh euismod gravida duis ac tellus et ris"
    "us vulputate, vehicula donec lobortis risus a elit etiam tempor ut, ullamcorper ligula eu "
    "tempor congue eros est euismod turpis, id tincidunt sapien risus a quam maecenas fermentum"
    " consequat, mi donec fermentum pellentesque malesuada nulla a mi duis, sapien sem aliquet "
    "nec commodo eget consequat quis neque, aliquam faucibus elit ut dictum aliquet felis nisl "
    "adipiscing, sapien sed malesuada diam lacus eget erat cras mollis, scelerisque nunc nullam"
    " arcu aliquam consequat curabitur augue lorem, dapibus quis laoreet et pretium ac nisi aen"
    "ean magna, nisl mollis quis molestie eu feugiat in orci in, hac habitasse platea dictumst "
    "lorem ipsum dolor sit amet, consectetur adipiscing elit sed do .",
};

} // namespace

// Keeps no state: the same number gives the same paragraph, and counting is up to the caller.
// Numbers past the end stay on the last paragraph instead of starting over.
QString TextoEjemplo(int tag)
{
    // Clamps to the indexes 0 to 4: -3 gives 0, 2 stays 2, and 9 gives 4. The 4 is the last index
    // of Parrafos and has to change together with the array's size. If it were larger than the
    // table, the lookup below would read past the end, since operator[] does not check its index.
    const int i = tag < 0 ? 0 : (tag > 4 ? 4 : tag);
    // The cast relies on the clamp, because a negative int would turn into a huge size_t.
    // fromLatin1 makes one character of each byte, which suits these plain ASCII texts; a letter
    // stored as several UTF-8 bytes would come out as several characters.
    return QString::fromLatin1(Parrafos[size_t(i)]);
}
