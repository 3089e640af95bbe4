#include "platform/java/JavaBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/java/JavaException.h"
#include "platform/java/JavaValue.h"
#include "platform/java/StandInClass.h"
#include "platform/java/StandInObject.h"

namespace gr {
namespace {

// A small Java world: class "t.Echo" with static fields, a static method that returns its first
// argument and one that throws in C++; class "t.Box" whose objects hold an int.
class Box : public StandInObject {
 public:
  explicit Box(int value) : StandInObject("t.Box"), value_(value) {
    // The lambdas capture this and are registered on the object itself, so they read value_ as it
    // is at the time of the call.
    method("get", 0, [this](auto) { return JavaData(value_); });
    // Makes a new Box on each call, so two siblings are different objects though both hold 7.
    method("sibling", 0, [](auto) { return JavaData(std::make_shared<Box>(7)); });
    // A default JavaData is null, which is how a method without a result answers.
    method("nothing", 0, [](auto) { return JavaData(); });
    field("value", [this] { return JavaData(value_); });
  }

 private:
  int value_;
};

std::shared_ptr<StandInClass> echo_class() {
  auto c = std::make_shared<StandInClass>("t.Echo");
  c->static_field("NAME", [] { return JavaData("echo"); });
  // The function runs on each read, so every read of BOX yields a new object. The object identity
  // test needs a field that does not do this.
  c->static_field("BOX", [] { return JavaData(std::make_shared<Box>(3)); });
  // With any arity the bridge passes through whatever count it is given, so the body must handle
  // an empty list itself.
  c->static_method("echo", StandInClass::kAnyArity, [](std::span<const JavaData> args) {
    return args.empty() ? JavaData() : args[0];
  });
  // The fixed arity of 2 is what allows indexing args without a check; a call with another count
  // is refused before the body runs.
  c->static_method("pair", 2, [](std::span<const JavaData> args) {
    return JavaData(args[0].as_string() + args[1].as_string());
  });
  // The return type must be written out: a lambda that only throws would be deduced as returning
  // void.
  c->static_method("broken", 0, [](auto) -> JavaData { throw std::runtime_error("disk on fire"); });
  return c;
}

// Only t.Box gets a constructor, and it takes exactly one int. t.Echo has none, so creating one is
// a missing method.
std::shared_ptr<StandInClass> box_class() {
  auto c = std::make_shared<StandInClass>("t.Box");
  c->constructor(1, [](std::span<const JavaData> args) {
    return std::make_shared<Box>(args[0].as_int());
  });
  return c;
}

class JavaBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge.register_class(echo_class());
    bridge.register_class(box_class());
  }
  JavaBridge bridge;
};

// Fails the test if body returns normally or throws a JavaException of another class or message.
// Other exception types are not caught and reach the test framework. An empty message_part matches
// any message, since find returns 0 for it.
void expect_java_exception(const std::function<void()>& body, const std::string& java_class,
                           const std::string& message_part) {
  try {
    body();
    ADD_FAILURE() << "expected " << java_class;
  } catch (const JavaException& e) {
    EXPECT_EQ(e.java_class(), java_class);
    EXPECT_NE(e.java_message().find(message_part), std::string::npos) << e.what();
  }
}

TEST_F(JavaBridgeTest, UnknownClassIsClassNotFoundAndJournalled) {
  expect_java_exception([&] { bridge.find_class("t.Missing"); },
                        "java.lang.ClassNotFoundException", "t.Missing");
  expect_java_exception([&] { bridge.new_object("t.Missing"); },
                        "java.lang.ClassNotFoundException", "t.Missing");
  // A failed lookup leaves a single line and no take line, because no handle was made. new_object
  // reports the missing class under its own "new" text, not as a lookup.
  EXPECT_EQ(bridge.journal().texts(),
            (std::vector<std::string>{
                "find class t.Missing threw java.lang.ClassNotFoundException: t.Missing",
                "new t.Missing() threw java.lang.ClassNotFoundException: t.Missing"}));
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(JavaBridgeTest, ArgumentsOfEveryKindAreJournalledJavaStyle) {
  JavaHandle echo = bridge.find_class("t.Echo");
  JavaHandle box = bridge.new_object("t.Box", {5});
  struct Case {
    JavaData arg;
    std::string text;
  };
  // The text shows the Java type as well as the value: a long ends in L and a float in f, while
  // int and double stay bare. Strings are quoted with inner quotes escaped, byte arrays show only
  // their length, and an object shows its class. A null handle reads the same as nullptr.
  const std::vector<Case> cases = {
      {nullptr, "null"},
      {true, "true"},
      {std::int32_t{-5}, "-5"},
      {std::int64_t{5}, "5L"},
      {1.5f, "1.5f"},
      {0.1, "0.1"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {std::vector<std::string>{"/a", "b"}, R"({"/a", "b"})"},
      {std::vector<std::string>{}, "{}"},
      {JavaData::Bytes{1, 2, 3}, "byte[3]"},
      {JavaData(box), "<t.Box>"},
      {JavaData(JavaHandle()), "null"},
  };
  for (const auto& c : cases) {
    // Clearing drops the lines of earlier cases and of the set-up, so exactly one call must
    // remain.
    bridge.journal().clear();
    echo.call_static("echo", {c.arg});
    ASSERT_EQ(bridge.journal().call_texts().size(), 1u);
    EXPECT_EQ(bridge.journal().call_texts()[0], "t.Echo.echo(" + c.text + ")");
  }
}

TEST_F(JavaBridgeTest, ResultsComeBackByKind) {
  JavaHandle echo = bridge.find_class("t.Echo");
  EXPECT_EQ(echo.get_static("NAME").as_string(), "echo");
  EXPECT_EQ(echo.call_static("pair", {"ab", "cd"}).as_string(), "abcd");
  // 1 << 40 does not fit in 32 bits; a detour through int would yield 0.
  EXPECT_EQ(echo.call_static("echo", {std::int64_t{1} << 40}).as_long(), std::int64_t{1} << 40);
  EXPECT_EQ(echo.call_static("echo", {7}).as_long(), 7);  // int widens to long
  // 0.5 is exact in both float and double, so widening adds no rounding error.
  EXPECT_DOUBLE_EQ(echo.call_static("echo", {0.5f}).as_double(), 0.5);
  EXPECT_EQ(echo.call_static("echo", {JavaData::Bytes{9}}).as_bytes(), JavaData::Bytes{9});
  EXPECT_TRUE(echo.call_static("echo", {}).is_null());
  // Null can be taken as an object and gives a null handle, while a non-null String is refused
  // with a class cast error.
  EXPECT_TRUE(echo.call_static("echo", {nullptr}).take_object().is_null());

  JavaHandle box = bridge.new_object("t.Box", {4});
  EXPECT_EQ(box.call("get").as_int(), 4);
  EXPECT_EQ(box.get_field("value").as_int(), 4);
  EXPECT_TRUE(box.call("nothing").is_null());
  JavaHandle sibling = box.call_object("sibling");
  EXPECT_EQ(sibling.java_class(), "t.Box");
  EXPECT_EQ(sibling.call("get").as_int(), 7);
}

TEST_F(JavaBridgeTest, ReadingTheWrongKindIsClassCastNamingBothKinds) {
  JavaHandle echo = bridge.find_class("t.Echo");
  expect_java_exception([&] { echo.get_static("NAME").as_int(); }, "java.lang.ClassCastException",
                        "String cannot be read as int");
  expect_java_exception([&] { echo.get_static("BOX").as_string(); },
                        "java.lang.ClassCastException", "t.Box object");
  // take_object refuses a value that is not an object instead of wrapping it, so the mistake shows
  // where it is made.
  expect_java_exception([&] { echo.get_static("NAME").take_object(); },
                        "java.lang.ClassCastException", "String cannot be read as object");
  EXPECT_EQ(bridge.live_handles(), 1u);  // only `echo`: the BOX result was released
}

TEST_F(JavaBridgeTest, MisusedMembersFailLikeJava) {
  JavaHandle echo = bridge.find_class("t.Echo");
  JavaHandle box = bridge.new_object("t.Box", {1});
  expect_java_exception([&] { echo.call_static("nope"); }, "java.lang.NoSuchMethodError",
                        "t.Echo.nope");
  // The argument count is part of the method lookup, as in Java, so one argument for a
  // two-argument method means that no such method exists.
  expect_java_exception([&] { echo.call_static("pair", {"only one"}); },
                        "java.lang.NoSuchMethodError", "with 1 arguments");
  expect_java_exception([&] { echo.get_static("NOPE"); }, "java.lang.NoSuchFieldError",
                        "t.Echo.NOPE");
  expect_java_exception([&] { bridge.new_object("t.Echo"); }, "java.lang.NoSuchMethodError",
                        "<init> with 0 arguments");
  expect_java_exception([&] { box.call("nope"); }, "java.lang.NoSuchMethodError", "t.Box#nope");
  // Class handles and object handles accept different calls. The message names the call that would
  // fit, here call_static for a class and call/get_field for an object.
  expect_java_exception([&] { echo.call("get"); }, "java.lang.IncompatibleClassChangeError",
                        "call_static");
  expect_java_exception([&] { box.call_static("get"); }, "java.lang.IncompatibleClassChangeError",
                        "call/get_field");
  // A default-made handle is null and belongs to no bridge, yet a call on it still reports a Java
  // exception.
  expect_java_exception([&] { JavaHandle().call("get"); }, "java.lang.NullPointerException",
                        "get");
  // The exception comes from building the JavaData, before any method is called: a class handle
  // cannot be an argument.
  expect_java_exception([&] { JavaData{JavaHandle(bridge.find_class("t.Echo"))}; },
                        "java.lang.IllegalArgumentException", "class handle");
}

TEST_F(JavaBridgeTest, ObjectResultsAreCountedHandles) {
  EXPECT_EQ(bridge.live_handles(), 0u);
  {
    JavaHandle echo = bridge.find_class("t.Echo");
    JavaHandle box = echo.get_static_object("BOX");
    // One handle is for the class and one for the object; class handles count too.
    EXPECT_EQ(bridge.live_handles(), 2u);
    JavaHandle moved = std::move(box);
    // A move hands over the reference and leaves the source null, so the count stays at 2 and only
    // one release follows.
    EXPECT_TRUE(box.is_null());
    EXPECT_EQ(bridge.live_handles(), 2u);
    moved.reset();
    EXPECT_EQ(bridge.live_handles(), 1u);
    echo.get_static("BOX");  // a result nobody keeps is released at once
    EXPECT_EQ(bridge.live_handles(), 1u);
  }
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(JavaBridgeTest, HandlesAreReleasedInReverseOrderWhenACallThrows) {
  // The failure applies to any t.Box whose get is called. The sibling call on the first box
  // passes, and the get on the second box fires it.
  bridge.fail_on("t.Box", "get", "java.lang.IllegalStateException", "not now");
  try {
    JavaHandle echo = bridge.find_class("t.Echo");
    JavaHandle box = echo.get_static_object("BOX");
    JavaHandle sibling = box.call_object("sibling");
    sibling.call("get");
    FAIL() << "the injected failure did not fire";
  } catch (const JavaException& e) {
    EXPECT_STREQ(e.what(), "java.lang.IllegalStateException: not now");
  }
  EXPECT_EQ(bridge.live_handles(), 0u);
  // Handle numbers follow the order of creation, and C++ destroys locals in reverse, so the
  // releases run #3, #2, #1. They come after the throwing call's line because they happen during
  // unwinding. An object result is journalled as the call first and the take second.
  EXPECT_EQ(bridge.journal().texts(),
            (std::vector<std::string>{
                "take #1 class t.Echo",
                "t.Echo.BOX",
                "take #2 t.Box",
                "t.Box#sibling()",
                "take #3 t.Box",
                "t.Box#get() threw java.lang.IllegalStateException: not now",
                "release #3 t.Box",
                "release #2 t.Box",
                "release #1 class t.Echo",
            }));
}

TEST_F(JavaBridgeTest, InjectedFailuresHitConstructorsUntilCleared) {
  // "<init>" is Java's name for a constructor. No message is given, so the check below compares
  // the exception class alone.
  bridge.fail_on("t.Box", "<init>", "java.lang.OutOfMemoryError");
  expect_java_exception([&] { bridge.new_object("t.Box", {1}); }, "java.lang.OutOfMemoryError",
                        "");
  // A constructor that fails must not leave a handle behind.
  EXPECT_EQ(bridge.live_handles(), 0u);
  bridge.clear_failures();
  EXPECT_EQ(bridge.new_object("t.Box", {2}).call("get").as_int(), 2);
}

TEST_F(JavaBridgeTest, AStandInsCppFailureArrivesAsRuntimeException) {
  JavaHandle echo = bridge.find_class("t.Echo");
  // The bridge turns a std::exception into a Java RuntimeException and keeps its what() text, so
  // callers have to catch only one exception type.
  expect_java_exception([&] { echo.call_static("broken"); }, "java.lang.RuntimeException",
                        "disk on fire");
  EXPECT_EQ(bridge.journal().call_texts().back(),
            "t.Echo.broken() threw java.lang.RuntimeException: disk on fire");
}

TEST_F(JavaBridgeTest, SameObjectIsRecognisedAcrossHandles) {
  auto shared = std::make_shared<Box>(1);
  auto c = std::make_shared<StandInClass>("t.Holder");
  // The lambda holds one shared object and returns it on each read, unlike t.Echo.BOX.
  c->static_field("ONE", [shared] { return JavaData(shared); });
  bridge.register_class(c);
  JavaHandle holder = bridge.find_class("t.Holder");
  JavaHandle a = holder.get_static_object("ONE");
  JavaHandle b = holder.get_static_object("ONE");
  // An id belongs to the handle, not to the object, so comparing ids cannot tell whether two
  // handles mean the same object; same_as can.
  EXPECT_NE(a.id(), b.id());
  EXPECT_TRUE(a.same_as(b));
  EXPECT_EQ(a.desktop<Box>(), shared);
}

TEST(JavaBridgeLifetime, AHandleMayOutliveItsBridge) {
  auto bridge = std::make_unique<JavaBridge>();
  bridge->register_class(box_class());
  JavaHandle box = bridge->new_object("t.Box", {3});
  // The handle keeps its object alive by itself, so the call below works with the bridge gone.
  bridge.reset();
  EXPECT_EQ(box.call("get").as_int(), 3);
  box.reset();  // must not touch freed memory (ASan checks)
}

TEST(JavaBridgeInstallation, NestsAndRestores) {
  // Relies on nothing being installed beforehand, so any other test that installs a bridge must
  // undo it.
  EXPECT_FALSE(JavaBridge::has_current());
  EXPECT_THROW(JavaBridge::current(), std::logic_error);
  JavaBridge outer, inner;
  {
    // An Installation lasts as long as its scope. Its end brings back the bridge that was current
    // before, or none for the outermost one, so installations must end in reverse order.
    JavaBridge::Installation a(outer);
    EXPECT_EQ(&JavaBridge::current(), &outer);
    {
      JavaBridge::Installation b(inner);
      EXPECT_EQ(&JavaBridge::current(), &inner);
    }
    EXPECT_EQ(&JavaBridge::current(), &outer);
  }
  EXPECT_FALSE(JavaBridge::has_current());
}

}  // namespace
}  // namespace gr
